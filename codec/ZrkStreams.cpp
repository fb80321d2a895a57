// Symbol and value streams: packing, run coding, and reading the body of a file into planes.
#include "codec/ZrkInternal.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <new>

// Converts coefficient planes to and from two packed streams: two-bit symbols, and values of a
// fixed bit width that every symbol except a single zero takes in turn. For writing, EncodeSymbols
// produces one byte per symbol and value, which PackSymbols and PackValues then squeeze into
// sections. For reading, ReadCoefficientStreams opens a source and ReadStreamsFrom takes the
// header, the scale tables of all channels and then each channel's sections, in that order.
// ReadChannel expands those sections directly with ExpandPacked, while ExpandSymbols applies the
// same rule to streams already unpacked.
void UnpackSymbols(const uint8_t* section, size_t count, uint8_t* symbols) {
    for (size_t k = 0; k < count; ++k)
        symbols[k] = (section[k / 4] >> (2 * (k % 4))) & 3;
}

// Four symbols share a byte, the first in the lowest bits: 1, 2, 3, 0 give 1 + 8 + 48 = 57.
void PackSymbols(const uint8_t* symbols, size_t count, uint8_t* section) {
    if (count == 0)
        return;
    // The loop only ORs bits in, so stale bytes in the section would corrupt the symbols.
    std::memset(section, 0, SymbolSectionBytes(count));
    for (size_t k = 0; k < count; ++k)
        section[k / 4] |= uint8_t((symbols[k] & 3) << (2 * (k % 4)));
}

// Values lie lowest bit first and may straddle bytes: at a width of 3, the third value takes bits
// 6 and 7 of the first byte and bit 0 of the second. The width must be 1 to 8.
void UnpackValues(const uint8_t* section, size_t count, int valueBits, uint8_t* values) {
    const uint32_t mask = (1u << valueBits) - 1;
    uint32_t bits = 0;
    int held = 0;
    for (size_t k = 0; k < count; ++k) {
        // One byte is enough, because a value has at most 8 bits. Loading only on demand also
        // keeps the read from passing the last byte that holds value bits.
        if (held < valueBits) {
            bits |= uint32_t(*section++) << held;
            held += 8;
        }
        values[k] = uint8_t(bits & mask);
        bits >>= valueBits;
        held -= valueBits;
    }
}

void PackValues(const uint8_t* values, size_t count, int valueBits, uint8_t* section) {
    const uint32_t mask = (1u << valueBits) - 1;
    uint32_t bits = 0;
    int held = 0;
    for (size_t k = 0; k < count; ++k) {
        // The mask keeps a value wider than valueBits from spilling into its neighbour; its upper
        // bits are lost.
        bits |= (values[k] & mask) << held;
        held += valueBits;
        // At most 7 bits were held before this value, so at most 15 are now, and writing one byte
        // always leaves fewer than 8.
        if (held >= 8) {
            *section++ = uint8_t(bits);
            bits >>= 8;
            held -= 8;
        }
    }
    // The last partial byte goes out with zeros in its unused upper bits.
    if (held > 0)
        *section = uint8_t(bits);
}

namespace {

// The expansion rule over any symbol and value source; returns how many coefficients it wrote.
template <class SymbolAt, class NextValue>
size_t Expand(int32_t* plane, size_t size, SymbolAt symbolAt, size_t symbolCount,
              NextValue nextValue, size_t valueCount) {
    size_t p = 0, i = 0;
    for (size_t j = 0; j < symbolCount && p < size; ++j) {
        auto symbol = ZrkSymbol(symbolAt(j) & 3);
        if (symbol == ZrkSymbol::Zero) {
            plane[p++] = 0;
            continue;
        }
        // A symbol that needs a value when none is left ends the expansion; the coefficients
        // before it stand and the returned count tells the caller where they stop.
        if (i == valueCount)
            break;
        ++i;
        int32_t v = nextValue();
        if (symbol == ZrkSymbol::ZeroRun) {
            // A run value v stands for v + 1 zeros, so 5 clears six coefficients. The clamp keeps
            // an overlong run inside the plane.
            size_t end = std::min(size, p + size_t(v) + 1);
            std::fill(plane + p, plane + end, 0);
            p = end;
        } else {
            plane[p++] = symbol == ZrkSymbol::Positive ? v : -v;
        }
    }
    return p;
}

// The same rule straight from the packed sections, without unpacked copies of the streams. The
// value bits sit in a 64-bit buffer refilled a few bytes at a time, and a single coefficient is
// written without a jump on its symbol: zero and non-zero symbols come in no pattern.
size_t ExpandPacked(int32_t* plane, size_t size, const uint8_t* symbolSection, size_t symbolCount,
                    const uint8_t* valueSection, size_t valueCount, int valueBits) {
    const uint8_t* valueEnd = valueSection + ValueSectionBytes(valueCount, valueBits);
    const uint64_t mask = (uint64_t(1) << valueBits) - 1;
    uint64_t bits = 0;
    int held = 0;
    size_t p = 0, i = 0;
    for (size_t j = 0; j < symbolCount && p < size; ++j) {
        const unsigned symbol = (symbolSection[j / 4] >> (2 * (j % 4))) & 3;
        // Tested before any bits are taken, so i never passes valueCount. Plain zeros go on after
        // the values run out.
        if (i == valueCount && symbol != unsigned(ZrkSymbol::Zero))
            break;
        if (held < valueBits) {
            // Refilling stops above 56 held bits, so the shift stays below 64 and no loaded byte
            // is cut off. valueEnd stops it at the end of the section.
            while (held <= 56 && valueSection < valueEnd) {
                bits |= uint64_t(*valueSection++) << held;
                held += 8;
            }
        }
        // Only a peek: the bits are consumed further down if the symbol turns out to need them,
        // and for a plain zero v is masked away.
        const int32_t v = int32_t(bits & mask);
        if (symbol == unsigned(ZrkSymbol::ZeroRun)) {
            bits >>= valueBits;
            held -= valueBits;
            ++i;
            const size_t end = std::min(size, p + size_t(v) + 1);
            std::fill(plane + p, plane + end, 0);
            p = end;
            continue;
        }
        const unsigned hasValue = symbol >> 1; // Positive and Negative
        // -int(hasValue) is all ones or zero, so this is valueBits or 0 and a plain zero leaves
        // the bit buffer as it is.
        const int used = valueBits & -int(hasValue);
        bits >>= used;
        held -= used;
        i += hasValue;
        // With negative = -1, (v ^ -1) + 1 is -v: 5 becomes -6, then -5. With 0, v passes
        // unchanged.
        const int32_t negative = -int32_t(symbol == unsigned(ZrkSymbol::Negative));
        plane[p++] = ((v ^ negative) - negative) & -int32_t(hasValue);
    }
    return p;
}

} // namespace

// Coefficients beyond what the streams cover keep their old contents here, unlike in ReadChannel.
void ExpandSymbols(int32_t* plane, const uint8_t* symbols, size_t symbolCount,
                   const uint8_t* values, size_t valueCount, int W, int H) {
    if (W <= 0 || H <= 0)
        return;
    Expand(
        plane, size_t(W) * size_t(H), [&](size_t j) { return symbols[j]; }, symbolCount,
        [&] { return int32_t(*values++); }, valueCount);
}

// symbols and values must each have room for W * H entries, the worst case of one per coefficient.
// Magnitudes must fit in B bits, as only the low bits are stored. Bad dimensions or widths leave
// both counts at zero.
void EncodeSymbols(const int32_t* plane, uint8_t* symbols, uint32_t& symbolCount, uint8_t* values,
                   uint32_t& valueCount, int W, int H, int B) {
    symbolCount = valueCount = 0;
    if (W <= 0 || H <= 0 || B < 1 || B > 8)
        return;
    const size_t size = size_t(W) * size_t(H);
    const size_t runCap = size_t(1) << B;
    // A run costs 2 + B bits and a plain zero 2. For B = 8 the threshold is 4: five zeros cost 10
    // bits either way, six cost 12 against 10 as a run.
    const size_t runThreshold = size_t(B + 1) / 2;
    auto emit = [&](ZrkSymbol symbol) { symbols[symbolCount++] = uint8_t(symbol); };
    for (size_t p = 0; p < size; ++p) {
        int32_t c = plane[p];
        if (c == 0) {
            // The last coefficient never joins a run.
            size_t n = 0;
            // n counts the zeros after the one at p and stops at 2^B - 1, the largest value B bits
            // hold. Eight zeros that fill a plane at B = 8 give n = 6, a run of seven, then a
            // single Zero.
            while (p + n + 1 < size - 1 && plane[p + n + 1] == 0 && n < runCap - 1)
                ++n;
            if (n <= runThreshold) {
                emit(ZrkSymbol::Zero);
            } else {
                emit(ZrkSymbol::ZeroRun);
                values[valueCount++] = uint8_t(n);
                // The loop's own ++p steps over the remaining zero of the n + 1.
                p += n;
            }
        } else if (c > 0) {
            emit(ZrkSymbol::Positive);
            values[valueCount++] = uint8_t(c);
        } else {
            emit(ZrkSymbol::Negative);
            // Negating as unsigned is defined even for INT32_MIN.
            values[valueCount++] = uint8_t(0u - uint32_t(c));
        }
    }
}

namespace {

// One channel's symbol and value sections into its plane; the section buffer is reused between
// channels. Coefficients a short stream leaves are cleared, so the plane need not be.
ZrkResult ReadChannel(ZrkSource& source, const ImageHeader& header, int c, int32_t* plane,
                      std::vector<uint8_t>& sections) {
    const uint32_t S = header.symbolCount[c], V = header.valueCount[c];
    const size_t symbolBytes = SymbolSectionBytes(S);
    sections.resize(symbolBytes + ValueSectionBytes(V, header.valueBits));
    if (!ReadSource(source, sections.data(), symbolBytes))
        return SourceEndsEarly(source, "a symbol section");
    if (!ReadSource(source, sections.data() + symbolBytes, sections.size() - symbolBytes))
        return SourceEndsEarly(source, "a value section");
    const size_t size = size_t(header.width) * header.height;
    const size_t written = ExpandPacked(plane, size, sections.data(), S,
                                        sections.data() + symbolBytes, V, header.valueBits);
    std::fill(plane + written, plane + size, 0);
    return {};
}

} // namespace

ZrkResult ReadStreamsFrom(ZrkSource& source, double* const* tables, size_t planeSize,
                          const std::function<int32_t*(int)>& planeOf,
                          const std::function<void(int)>& channelRead) {
    ImageHeader header;
    ZrkResult result = ReadHeaderFrom(source, header);
    if (!result.Ok())
        return result;
    const int channels = ChannelCount(header);
    result = CheckImageHeader(header);
    if (!result.Ok())
        return Failure(result.status, source.name, result.message);
    // The caller sized its planes from planeSize, so a different size in the header must stop
    // here, before anything is written to them.
    if (uint64_t(header.width) * header.height != planeSize)
        return Failure(ZrkStatus::Refused, source.name, "image size differs from the planes given");
    // Null planes are accepted for an empty image, but each channel still needs its table.
    for (int c = 0; c < channels; ++c) {
        if ((!planeOf(c) && planeSize > 0) || !tables[c])
            return Failure(ZrkStatus::Refused, source.name, "a plane or table is missing");
    }
    for (int c = 0; c < channels; ++c) {
        if (!ReadSource(source, tables[c], (header.levels + 2u) * sizeof(double)))
            return SourceEndsEarly(source, "a scale table");
    }
    try {
        std::vector<uint8_t> sections;
        for (int c = 0; c < channels; ++c) {
            result = ReadChannel(source, header, c, planeOf(c), sections);
            if (!result.Ok())
                return result;
            // Called once the channel's plane is complete and before the next channel is read; all
            // the scale tables are already filled by then.
            channelRead(c);
        }
    } catch (const std::bad_alloc&) {
        return Failure(ZrkStatus::Refused, source.name, "not enough memory to read the streams");
    }
    return {};
}

ZrkResult ReadCoefficientStreams(const char* path, int32_t* plane1, int32_t* plane2,
                                 int32_t* plane3, double* table1, double* table2, double* table3,
                                 size_t planeSize) {
    ZrkSource source;
    ZrkResult result = OpenFileSource(path, source);
    if (result.Ok()) {
        int32_t* planes[3] = {plane1, plane2, plane3};
        double* tables[3] = {table1, table2, table3};
        result = ReadStreamsFrom(
            source, tables, planeSize, [&](int c) { return planes[c]; }, [](int) {});
    }
    // Reached after a failed open as well, so every path closes the source.
    CloseSource(source);
    return result;
}
