// The ZRK wavelet image format: header, coefficient streams, decoder and encoder.
// No GL, SDL or shell in here: errors go back to the caller, the caller decides what they mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first 34 bytes of every file, read and written field by field (little-endian, no padding).
struct ImageHeader {
    char magic[3];
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t levels;
    uint32_t symbolCount[3];
    uint32_t valueCount[3];
    uint8_t valueBits;
};

constexpr size_t kImageHeaderSize = 34;
constexpr int kScaleTableSize = 18; // the decoder's fixed table: at most 16 levels + 2
constexpr int kMaxLevels = 16;
// Largest W * H this project decodes: a 24-bit picture of this size needs about 1 GB while
// decoding.
constexpr uint64_t kMaxDecodePixels = uint64_t{1} << 24;

enum class ZrkStatus {
    Ok,
    NotFound,    // I/O error 2: the file cannot be opened
    TooShort,    // I/O error 100: the file ends before a section is complete
    WriteFailed, // I/O error 101: the file cannot be created or a write is incomplete
    Refused,     // the format has no rule for this file (or these parameters)
};

struct ZrkResult {
    ZrkStatus status = ZrkStatus::Ok;
    std::string message;
    bool Ok() const { return status == ZrkStatus::Ok; }
    int IoErrorNumber() const; // 2, 100, 101, or 0 for Ok and Refused
};

// 2-bit symbols of the coefficient streams.
enum class ZrkSymbol : uint8_t { Zero = 0, ZeroRun = 1, Positive = 2, Negative = 3 };

// ---- Header and sections -------------------------------------------------------------------

void ParseImageHeader(const uint8_t* bytes, ImageHeader& header); // bytes: kImageHeaderSize
void SerializeImageHeader(const ImageHeader& header, uint8_t* bytes);
// 1 for 8 bits per pixel, 3 for 24, 0 for anything else.
int ChannelCount(const ImageHeader& header);
// The rules the format has no answer for: levels, sizes, value width, counts, memory.
// A bitsPerPixel other than 8 and 24 is refused.
ZrkResult CheckImageHeader(const ImageHeader& header);
uint64_t SymbolSectionBytes(uint64_t symbolCount);
uint64_t ValueSectionBytes(uint64_t valueCount, int valueBits);
// Bytes from the start of the file to the end of the last section.
uint64_t ImageFileSize(const ImageHeader& header);

// Reads the first 34 bytes; checks no field.
ZrkResult ReadImageHeader(const char* path, ImageHeader& header);

// ---- Coefficient streams -------------------------------------------------------------------

void UnpackSymbols(const uint8_t* section, size_t count, uint8_t* symbols);
void UnpackValues(const uint8_t* section, size_t count, int valueBits, uint8_t* values);
// Spare high bits of the last byte are left 0; values are cut to valueBits bits.
void PackSymbols(const uint8_t* symbols, size_t count, uint8_t* section);
void PackValues(const uint8_t* values, size_t count, int valueBits, uint8_t* section);

// Symbols and values to W * H coefficients; a short stream leaves the rest unwritten.
void ExpandSymbols(int32_t* plane, const uint8_t* symbols, size_t symbolCount,
                   const uint8_t* values, size_t valueCount, int W, int H);

// Reads the scale tables (18 doubles each, first L + 2 filled) and the coefficient planes of the
// whole body. planeSize is the number of elements each plane holds; a header asking for another
// size is refused. 8-bit: only plane1 and table1 are used. Other bitsPerPixel: nothing written.
ZrkResult ReadCoefficientStreams(const char* path, int32_t* plane1, int32_t* plane2,
                                 int32_t* plane3, double* table1, double* table2, double* table3,
                                 size_t planeSize);

// ---- Reconstruction ------------------------------------------------------------------------

void Dequantize(const int32_t* plane, double* out, int W, int H, int L, const double* scaleTable);
// Reconstructs the top-left w x h block of src into dst (which may be src); src is scratch.
void InverseTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth);
uint8_t PackByte(double v); // clamp to 0..255, round ties to even
void PackGray(const double* plane, uint8_t* out, size_t count);
// Bytes in memory per pixel: channel 3, channel 2, channel 1, 0 (a little-endian BGRX word).
void PackBgrx(const double* plane1, const double* plane2, const double* plane3, uint8_t* out,
              size_t count);

// Decodes; with allocate set, pixels is resized to W*H (8-bit) or 4*W*H (24-bit); other
// bitsPerPixel: refused, pixels untouched. Without allocate a buffer of the wrong size is refused.
ZrkResult DecodeImage(const char* path, ImageHeader& header, std::vector<uint8_t>& pixels,
                      bool allocate);
// The same from a file image in memory.
ZrkResult DecodeImageBytes(const uint8_t* data, size_t size, ImageHeader& header,
                           std::vector<uint8_t>& pixels, bool allocate);

// ---- Encoder chain -------------------------------------------------------------------------

void ForwardTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth);
int ThresholdDetails(double* plane, double threshold, int W, int H, int L);
// scaleTable receives L + 2 entries.
void Quantize(const double* plane, int32_t* out, int W, int H, int L, int B, double* scaleTable);
int CountZeros(const int32_t* plane, int W, int H);
// symbols and values hold W * H bytes each.
void EncodeSymbols(const int32_t* plane, uint8_t* symbols, uint32_t& symbolCount, uint8_t* values,
                   uint32_t& valueCount, int W, int H, int B);
ZrkResult WriteImage(const char* path, const int32_t* plane1, const int32_t* plane2,
                     const int32_t* plane3, int W, int H, int bitsPerPixel, int L,
                     const double* table1, const double* table2, const double* table3, int B);

// Convenience for tools: encode 8-bit grey (channels==1) or RGB (channels==3, interleaved R,G,B
// bytes) pixels. threshold > 0 applies ThresholdDetails.
ZrkResult EncodePixels(const char* path, const uint8_t* pixels, int W, int H, int channels, int L,
                       int B, double threshold);
