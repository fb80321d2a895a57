// Writing files: the run coding and packing of every channel, and the whole encoder chain for
// tools.
#include "codec/ZrkInternal.h"

#include <cerrno>
#include <cstring>
#include <new>

// Checks the parameters, then encodes coefficient planes and writes them as a file. EncodePixels
// starts from interleaved pixels: it transforms, optionally thresholds and quantizes each channel,
// then hands the planes and scale tables to WriteImage. WriteImage creates the file and WriteBody
// fills it with the header, all tables and each channel's symbol and value sections. Failed writes
// are only noted in the shared Writer and reported once the file is closed.
ZrkResult CheckWriteParameters(const char* path, int W, int H, int bitsPerPixel, int L, int B) {
    auto refuse = [&](const std::string& what) { return Failure(ZrkStatus::Refused, path, what); };
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return refuse(std::to_string(bitsPerPixel) + " bits per pixel, only 8 and 24 exist");
    if (L < 0 || L > kMaxLevels)
        return refuse(std::to_string(L) + " levels, between 0 and 16 can be decoded");
    if (B < 1 || B > 8)
        return refuse("value width " + std::to_string(B) + " bits, not between 1 and 8");
    if (W < 0 || H < 0 || W > 65535 || H > 65535)
        return refuse("size " + std::to_string(W) + " x " + std::to_string(H) +
                      " does not fit the header");
    // Needs the range check on L above, or the shift could be undefined. For L = 3 the unit is 16:
    // a width of 48 passes, 40 does not. Zero is a multiple of anything, so empty images pass.
    const int unit = 1 << (L + 1);
    if (W % unit != 0 || H % unit != 0)
        return refuse("size " + std::to_string(W) + " x " + std::to_string(H) +
                      " is not a multiple of " + std::to_string(unit) + " for " +
                      std::to_string(L) + " levels");
    // Never write what the decoder refuses.
    if (uint64_t(W) * uint64_t(H) > kMaxDecodePixels)
        return refuse("image of " + std::to_string(W) + " x " + std::to_string(H) +
                      " pixels is too large to decode");
    return {};
}

namespace {

// Does not own the file: WriteImage opens it and must close it on every path. Once set, failed
// stays set.
struct Writer {
    std::FILE* file = nullptr;
    const char* path = nullptr;
    bool failed = false;
};

void Put(Writer& writer, const void* data, size_t count) {
    // After one failure nothing more is written, so callers can chain writes and test once at the
    // end. Empty sections are skipped, as their data pointer may be null.
    if (!writer.failed && count > 0 && std::fwrite(data, 1, count, writer.file) != count)
        writer.failed = true;
}

void PutHeader(Writer& writer, const ImageHeader& header) {
    uint8_t bytes[kImageHeaderSize];
    SerializeImageHeader(header, bytes);
    Put(writer, bytes, sizeof bytes);
}

// Buffers of one channel, reused for the next.
struct ChannelStreams {
    std::vector<uint8_t> symbols, values, symbolSection, valueSection;
};

// Stores the channel's symbol and value counts in the header, so the final header can only be
// written after this has run for every channel. streams.symbols and streams.values must already
// hold width * height entries.
void EncodeChannel(const int32_t* plane, ImageHeader& header, int c, ChannelStreams& streams) {
    const int W = header.width, H = header.height, B = header.valueBits;
    EncodeSymbols(plane, streams.symbols.data(), header.symbolCount[c], streams.values.data(),
                  header.valueCount[c], W, H, B);
    const uint32_t S = header.symbolCount[c], V = header.valueCount[c];
    // assign sets the exact section size, which PutSections later uses as the byte count, and
    // reuses the capacity left from the previous channel.
    streams.symbolSection.assign(SymbolSectionBytes(S), 0);
    PackSymbols(streams.symbols.data(), S, streams.symbolSection.data());
    streams.valueSection.assign(ValueSectionBytes(V, B), 0);
    PackValues(streams.values.data(), V, B, streams.valueSection.data());
}

// Symbols before values, the order in which ReadChannel takes them.
void PutSections(Writer& writer, const ChannelStreams& streams) {
    Put(writer, streams.symbolSection.data(), streams.symbolSection.size());
    Put(writer, streams.valueSection.data(), streams.valueSection.size());
}

void WriteBody(Writer& writer, ImageHeader& header, const int32_t* const* planes,
               const double* const* tables) {
    const int channels = ChannelCount(header);
    const size_t size = size_t(header.width) * header.height;
    ChannelStreams streams;
    // A coefficient yields at most one symbol and one value, so these sizes hold the worst case.
    streams.symbols.resize(size);
    streams.values.resize(size);
    // The header goes out with channel 1's counts and is written again once all are known.
    EncodeChannel(planes[0], header, 0, streams);
    PutHeader(writer, header);
    // levels + 2 doubles per channel, the same count ReadStreamsFrom expects, and all tables come
    // before the first section.
    for (int c = 0; c < channels; ++c)
        Put(writer, tables[c], (header.levels + 2u) * sizeof(double));
    PutSections(writer, streams);
    for (int c = 1; c < channels; ++c) {
        EncodeChannel(planes[c], header, c, streams);
        PutSections(writer, streams);
    }
    // With one channel the first header already had its only counts. Otherwise the header is
    // overwritten in place, which works because its size is fixed.
    if (channels == 3) {
        if (std::fseek(writer.file, 0, SEEK_SET) != 0)
            writer.failed = true;
        PutHeader(writer, header);
    }
}

} // namespace

ZrkResult WriteImage(const char* path, const int32_t* plane1, const int32_t* plane2,
                     const int32_t* plane3, int W, int H, int bitsPerPixel, int L,
                     const double* table1, const double* table2, const double* table3, int B) {
    ZrkResult result = CheckWriteParameters(path, W, H, bitsPerPixel, L, B);
    if (!result.Ok())
        return result;
    // The narrowing casts lose nothing, since CheckWriteParameters has bounded each number. The
    // symbol and value counts start at zero and are filled in by EncodeChannel.
    ImageHeader header = {{'Z', 'R', 'K'}, uint16_t(W), uint16_t(H), uint8_t(bitsPerPixel),
                          uint8_t(L),      {0, 0, 0},   {0, 0, 0},   uint8_t(B)};
    const int32_t* planes[3] = {plane1, plane2, plane3};
    const double* tables[3] = {table1, table2, table3};
    Writer writer;
    writer.path = path;
    // Opening with "wb" empties an existing file, so the parameters are checked first and a
    // refusal leaves the old file alone.
    writer.file = std::fopen(path, "wb");
    if (!writer.file)
        return Failure(ZrkStatus::WriteFailed, path,
                       std::string("cannot create (") + std::strerror(errno) + ")");
    try {
        WriteBody(writer, header, planes, tables);
    } catch (const std::bad_alloc&) {
        // The file is closed but not removed, so a partial one stays on disk.
        std::fclose(writer.file);
        return Failure(ZrkStatus::WriteFailed, path, "not enough memory to encode");
    }
    // Closing flushes buffered data, so an error such as a full disk may only show up here.
    if (std::fclose(writer.file) != 0)
        writer.failed = true;
    if (writer.failed)
        return Failure(ZrkStatus::WriteFailed, path,
                       std::string("incomplete write (") + std::strerror(errno) + ")");
    return {};
}

ZrkResult EncodePixels(const char* path, const uint8_t* pixels, int W, int H, int channels, int L,
                       int B, double threshold) {
    if (channels != 1 && channels != 3)
        return Failure(ZrkStatus::Refused, path,
                       std::to_string(channels) + " channels, only grey or RGB can be encoded");
    const int bitsPerPixel = channels == 1 ? 8 : 24;
    ZrkResult result = CheckWriteParameters(path, W, H, bitsPerPixel, L, B);
    if (!result.Ok())
        return result;
    try {
        const size_t size = size_t(W) * H;
        std::vector<double> real(size), scratch(size);
        // All channels lie one after another, channel c starting at size * c, while real and
        // scratch are reused for each.
        std::vector<int32_t> coefficients(size * channels);
        double tables[3][kScaleTableSize] = {};
        for (int c = 0; c < channels; ++c) {
            for (size_t p = 0; p < size; ++p)
                real[p] = pixels[p * channels + c];
            // Source and destination are the same buffer, so real holds the transformed
            // coefficients for the next two steps.
            ForwardTransformWith(real.data(), real.data(), W, H, W, L, scratch.data());
            // A threshold of zero or less keeps every detail as transformed.
            if (threshold > 0)
                ThresholdDetails(real.data(), threshold, W, H, L);
            Quantize(real.data(), coefficients.data() + size * c, W, H, L, B, tables[c]);
        }
        const int32_t* plane = coefficients.data();
        const bool colour = channels == 3;
        // Grey passes null for the second and third planes; WriteBody reads only as many planes as
        // the header has channels.
        return WriteImage(path, plane, colour ? plane + size : nullptr,
                          colour ? plane + 2 * size : nullptr, W, H, bitsPerPixel, L, tables[0],
                          tables[1], tables[2], B);
    } catch (const std::bad_alloc&) {
        return Failure(ZrkStatus::WriteFailed, path, "not enough memory to encode");
    }
}
