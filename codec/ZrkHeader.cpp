// The header record, its checks, section sizes and the byte source the reader uses.
#include "codec/ZrkInternal.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

int ZrkResult::IoErrorNumber() const {
    switch (status) {
    case ZrkStatus::NotFound:
        return 2;
    case ZrkStatus::TooShort:
        return 100;
    case ZrkStatus::WriteFailed:
        return 101;
    default:
        return 0;
    }
}

// Puts the source's name before the message. CheckImageHeader knows no name, so DecodeFrom passes
// its result through here.
ZrkResult Failure(ZrkStatus status, const std::string& name, const std::string& what) {
    return {status, name + ": " + what};
}

namespace {

uint16_t Read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Read32(const uint8_t* p) {
    // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more shifted
    // by 24 would not fit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Write16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

// Copies field by field because the file has no padding: width starts at byte 3, where the
// compiler would align it to 4 in the struct.
void ParseImageHeader(const uint8_t* bytes, ImageHeader& header) {
    std::memcpy(header.magic, bytes, 3);
    header.width = Read16(bytes + 3);
    header.height = Read16(bytes + 5);
    header.bitsPerPixel = bytes[7];
    header.levels = bytes[8];
    // Symbol counts lie at bytes 9, 13 and 17, value counts at 21, 25 and 29. All three pairs are
    // present even in an 8-bit file.
    for (int c = 0; c < 3; ++c) {
        header.symbolCount[c] = Read32(bytes + 9 + 4 * c);
        header.valueCount[c] = Read32(bytes + 21 + 4 * c);
    }
    header.valueBits = bytes[33];
}

// Must use the same offsets as ParseImageHeader; a field moved in one has to move in the other.
void SerializeImageHeader(const ImageHeader& header, uint8_t* bytes) {
    std::memcpy(bytes, header.magic, 3);
    Write16(bytes + 3, header.width);
    Write16(bytes + 5, header.height);
    bytes[7] = header.bitsPerPixel;
    bytes[8] = header.levels;
    for (int c = 0; c < 3; ++c) {
        Write32(bytes + 9 + 4 * c, header.symbolCount[c]);
        Write32(bytes + 21 + 4 * c, header.valueCount[c]);
    }
    bytes[33] = header.valueBits;
}

int ChannelCount(const ImageHeader& header) {
    return header.bitsPerPixel == 8 ? 1 : header.bitsPerPixel == 24 ? 3 : 0;
}

uint64_t SymbolSectionBytes(uint64_t symbolCount) {
    // Four 2-bit symbols fit a byte, rounded up: 5 symbols take 2 bytes.
    return (symbolCount + 3) / 4;
}

uint64_t ValueSectionBytes(uint64_t valueCount, int valueBits) {
    // Values are packed without regard to byte borders: 10 values of 6 bits are 60 bits, so 8
    // bytes. In 64 bits, no 32-bit count can overflow this.
    return (valueCount * uint64_t(valueBits) + 7) / 8;
}

uint64_t ImageFileSize(const ImageHeader& header) {
    int channels = ChannelCount(header);
    // Each channel has a table of levels + 2 doubles. A 24-bit file with 4 levels thus has 34 + 3
    // * 6 * 8 = 178 bytes besides its streams.
    uint64_t size = kImageHeaderSize + uint64_t(channels) * (header.levels + 2u) * 8u;
    for (int c = 0; c < channels; ++c)
        size += SymbolSectionBytes(header.symbolCount[c]) +
                ValueSectionBytes(header.valueCount[c], header.valueBits);
    return size;
}

// Returns messages without a file name; DecodeFrom adds it. The order matters, as later checks
// rely on the limits set by earlier ones.
ZrkResult CheckImageHeader(const ImageHeader& header) {
    int channels = ChannelCount(header);
    auto refuse = [](const std::string& what) { return ZrkResult{ZrkStatus::Refused, what}; };
    // Another depth would decode to nothing and show as a black picture: say so instead.
    if (channels == 0)
        return refuse(std::to_string(header.bitsPerPixel) + " bits per pixel, only 8 and 24 exist");
    // Has to precede the shift below, which would be undefined for a levels byte of 31 or more.
    if (header.levels > kMaxLevels)
        return refuse(std::to_string(header.levels) + " levels, at most 16 can be decoded");
    // With 4 levels the unit is 32: a width of 512 passes, 520 leaves 8 and is refused.
    uint32_t unit = 1u << (header.levels + 1);
    if (header.width % unit != 0 || header.height % unit != 0)
        return refuse("size " + std::to_string(header.width) + " x " +
                      std::to_string(header.height) + " is not a multiple of " +
                      std::to_string(unit) + " for " + std::to_string(header.levels) + " levels");
    if (header.valueBits < 1 || header.valueBits > 8)
        return refuse("value width " + std::to_string(header.valueBits) +
                      " bits, not between 1 and 8");
    // Widened first, since 65535 x 65535 does not fit an int. A picture of 4096 x 4096 is exactly
    // at the limit and passes.
    uint64_t pixels = uint64_t(header.width) * header.height;
    if (pixels > kMaxDecodePixels)
        return refuse("image of " + std::to_string(header.width) + " x " +
                      std::to_string(header.height) + " pixels is too large to decode");
    // Bounds the counts by the plane, so a damaged header cannot ask for gigabytes of streams.
    // Counts of unused channels are ignored.
    for (int c = 0; c < channels; ++c) {
        if (header.symbolCount[c] > pixels || header.valueCount[c] > pixels)
            return refuse("channel " + std::to_string(c + 1) +
                          " has more symbols or values than its plane has coefficients");
    }
    return {};
}

// Clears the source first, so after a failed open the file pointer is null and the caller may
// still call CloseSource.
ZrkResult OpenFileSource(const char* path, ZrkSource& source) {
    source = {};
    source.name = path;
    source.file = std::fopen(path, "rb");
    if (!source.file)
        return Failure(ZrkStatus::NotFound, source.name,
                       errno == ENOENT ? std::string("no such file")
                                       : std::string("cannot open (") + std::strerror(errno) + ")");
    return {};
}

// Keeps only the pointer, so the caller's bytes must outlive the source.
void OpenMemorySource(const uint8_t* data, size_t size, ZrkSource& source) {
    source = {};
    source.name = "(memory)";
    source.data = data;
    source.size = size;
}

void CloseSource(ZrkSource& source) {
    if (source.file)
        std::fclose(source.file);
    // Makes a second CloseSource do nothing instead of closing the same file twice.
    source.file = nullptr;
}

// Succeeds only when all count bytes arrive; after a failure the contents of out must not be used.
bool ReadSource(ZrkSource& source, void* out, size_t count) {
    if (count == 0)
        return true;
    if (source.file)
        return std::fread(out, 1, count, source.file) == count;
    // Comparing with what is left, rather than adding count to position, cannot wrap for a huge
    // count. A short read uses up the remainder, as fread does on a file.
    if (source.size - source.position < count) {
        source.position = source.size;
        return false;
    }
    std::memcpy(out, source.data + source.position, count);
    source.position += count;
    return true;
}

bool RewindSource(ZrkSource& source) {
    source.position = 0;
    return !source.file || std::fseek(source.file, 0, SEEK_SET) == 0;
}

uint64_t SourceSize(const ZrkSource& source) {
    if (!source.file)
        return source.size;
    struct stat info;
    // A pipe or device has no size to ask for. The largest value lets DecodeFrom's length check
    // pass, and a short stream is then noticed while reading.
    if (fstat(fileno(source.file), &info) != 0 || !S_ISREG(info.st_mode))
        return UINT64_MAX;
    return uint64_t(info.st_size);
}

ZrkResult SourceEndsEarly(const ZrkSource& source, const char* what) {
    // A short fread means either an I/O error or the end of the file; ferror tells them apart, and
    // only the former has an errno worth printing.
    if (source.file && std::ferror(source.file))
        return Failure(ZrkStatus::TooShort, source.name,
                       std::string("cannot read ") + what + " (" + std::strerror(errno) + ")");
    return Failure(ZrkStatus::TooShort, source.name, std::string("file ends within ") + what);
}

ZrkResult SourceEndsAfter(const ZrkSource& source, uint64_t available, uint64_t needed) {
    return Failure(ZrkStatus::TooShort, source.name,
                   "ends after " + std::to_string(available) + " of " + std::to_string(needed) +
                       " bytes");
}

ZrkResult ReadHeaderFrom(ZrkSource& source, ImageHeader& header) {
    uint8_t bytes[kImageHeaderSize];
    if (!ReadSource(source, bytes, sizeof bytes)) {
        const uint64_t available = SourceSize(source);
        // Exact numbers are given when the size is known: a 20-byte file "ends after 20 of 34
        // bytes". A read error or an unknown size takes the general message.
        if (available < sizeof bytes && !(source.file && std::ferror(source.file)))
            return SourceEndsAfter(source, available, sizeof bytes);
        return SourceEndsEarly(source, "the header");
    }
    ParseImageHeader(bytes, header);
    return {};
}

ZrkResult ReadImageHeader(const char* path, ImageHeader& header) {
    ZrkSource source;
    ZrkResult result = OpenFileSource(path, source);
    if (result.Ok())
        result = ReadHeaderFrom(source, header);
    // Runs on every path, including a failed open, so the file is not leaked.
    CloseSource(source);
    return result;
}
