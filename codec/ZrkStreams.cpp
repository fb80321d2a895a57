// Symbol and value streams: packing, run coding, and reading the body of a file into planes.
#include "codec/ZrkInternal.h"

#include <algorithm>
#include <cstring>
#include <new>

void UnpackSymbols(const uint8_t* section, size_t count, uint8_t* symbols) {
    for (size_t k = 0; k < count; ++k)
        symbols[k] = (section[k / 4] >> (2 * (k % 4))) & 3;
}

void PackSymbols(const uint8_t* symbols, size_t count, uint8_t* section) {
    if (count == 0)
        return;
    std::memset(section, 0, SymbolSectionBytes(count));
    for (size_t k = 0; k < count; ++k)
        section[k / 4] |= uint8_t((symbols[k] & 3) << (2 * (k % 4)));
}

void UnpackValues(const uint8_t* section, size_t count, int valueBits, uint8_t* values) {
    const uint32_t mask = (1u << valueBits) - 1;
    uint32_t bits = 0;
    int held = 0;
    for (size_t k = 0; k < count; ++k) {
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
        bits |= (values[k] & mask) << held;
        held += valueBits;
        if (held >= 8) {
            *section++ = uint8_t(bits);
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0)
        *section = uint8_t(bits);
}

void ExpandSymbols(int32_t* plane, const uint8_t* symbols, size_t symbolCount,
                   const uint8_t* values, size_t valueCount, int W, int H) {
    if (W <= 0 || H <= 0)
        return;
    const size_t size = size_t(W) * size_t(H);
    size_t p = 0, i = 0;
    for (size_t j = 0; j < symbolCount && p < size; ++j) {
        auto symbol = ZrkSymbol(symbols[j] & 3);
        if (symbol == ZrkSymbol::Zero) {
            plane[p++] = 0;
            continue;
        }
        if (i == valueCount)
            break;
        int32_t v = values[i++];
        if (symbol == ZrkSymbol::ZeroRun) {
            size_t end = std::min(size, p + size_t(v) + 1);
            std::fill(plane + p, plane + end, 0);
            p = end;
        } else {
            plane[p++] = symbol == ZrkSymbol::Positive ? v : -v;
        }
    }
}

void EncodeSymbols(const int32_t* plane, uint8_t* symbols, uint32_t& symbolCount, uint8_t* values,
                   uint32_t& valueCount, int W, int H, int B) {
    symbolCount = valueCount = 0;
    if (W <= 0 || H <= 0 || B < 1 || B > 8)
        return;
    const size_t size = size_t(W) * size_t(H);
    const size_t runCap = size_t(1) << B;
    const size_t runThreshold = size_t(B + 1) / 2;
    auto emit = [&](ZrkSymbol symbol) { symbols[symbolCount++] = uint8_t(symbol); };
    for (size_t p = 0; p < size; ++p) {
        int32_t c = plane[p];
        if (c == 0) {
            // The last coefficient never joins a run.
            size_t n = 0;
            while (p + n + 1 < size - 1 && plane[p + n + 1] == 0 && n < runCap - 1)
                ++n;
            if (n <= runThreshold) {
                emit(ZrkSymbol::Zero);
            } else {
                emit(ZrkSymbol::ZeroRun);
                values[valueCount++] = uint8_t(n);
                p += n;
            }
        } else if (c > 0) {
            emit(ZrkSymbol::Positive);
            values[valueCount++] = uint8_t(c);
        } else {
            emit(ZrkSymbol::Negative);
            values[valueCount++] = uint8_t(0u - uint32_t(c));
        }
    }
}

namespace {

// One channel's symbol and value sections into its plane; the buffers are reused between
// channels.
ZrkResult ReadChannel(ZrkSource& source, const ImageHeader& header, int c, int32_t* plane,
                      std::vector<uint8_t>& section, std::vector<uint8_t>& symbols,
                      std::vector<uint8_t>& values) {
    const uint32_t S = header.symbolCount[c], V = header.valueCount[c];
    section.resize(SymbolSectionBytes(S));
    if (!ReadSource(source, section.data(), section.size()))
        return SourceEndsEarly(source, "a symbol section");
    symbols.resize(S);
    UnpackSymbols(section.data(), S, symbols.data());
    section.resize(ValueSectionBytes(V, header.valueBits));
    if (!ReadSource(source, section.data(), section.size()))
        return SourceEndsEarly(source, "a value section");
    values.resize(V);
    UnpackValues(section.data(), V, header.valueBits, values.data());
    ExpandSymbols(plane, symbols.data(), S, values.data(), V, header.width, header.height);
    return {};
}

ZrkResult ReadBody(ZrkSource& source, const ImageHeader& header, int32_t* const* planes,
                   double* const* tables) {
    const int channels = ChannelCount(header);
    for (int c = 0; c < channels; ++c) {
        if (!ReadSource(source, tables[c], (header.levels + 2u) * sizeof(double)))
            return SourceEndsEarly(source, "a scale table");
    }
    std::vector<uint8_t> section, symbols, values;
    for (int c = 0; c < channels; ++c) {
        ZrkResult result = ReadChannel(source, header, c, planes[c], section, symbols, values);
        if (!result.Ok())
            return result;
    }
    return {};
}

} // namespace

ZrkResult ReadStreamsFrom(ZrkSource& source, int32_t* plane1, int32_t* plane2, int32_t* plane3,
                          double* table1, double* table2, double* table3, size_t planeSize) {
    ImageHeader header;
    ZrkResult result = ReadHeaderFrom(source, header);
    if (!result.Ok())
        return result;
    const int channels = ChannelCount(header);
    if (channels == 0)
        return {};
    result = CheckImageHeader(header);
    if (!result.Ok())
        return Failure(result.status, source.name, result.message);
    if (uint64_t(header.width) * header.height != planeSize)
        return Failure(ZrkStatus::Refused, source.name, "image size differs from the planes given");
    int32_t* planes[3] = {plane1, plane2, plane3};
    double* tables[3] = {table1, table2, table3};
    for (int c = 0; c < channels; ++c) {
        if ((!planes[c] && planeSize > 0) || !tables[c])
            return Failure(ZrkStatus::Refused, source.name, "a plane or table is missing");
    }
    try {
        return ReadBody(source, header, planes, tables);
    } catch (const std::bad_alloc&) {
        return Failure(ZrkStatus::Refused, source.name, "not enough memory to read the streams");
    }
}

ZrkResult ReadCoefficientStreams(const char* path, int32_t* plane1, int32_t* plane2,
                                 int32_t* plane3, double* table1, double* table2, double* table3,
                                 size_t planeSize) {
    ZrkSource source;
    ZrkResult result = OpenFileSource(path, source);
    if (result.Ok())
        result = ReadStreamsFrom(source, plane1, plane2, plane3, table1, table2, table3, planeSize);
    CloseSource(source);
    return result;
}
