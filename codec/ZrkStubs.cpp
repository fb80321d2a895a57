// Temporary bodies so the interface links while the codec is being written.
#include "codec/Zrk.h"

// Gives the codec's functions fixed results and no work behind them. Void functions leave their
// outputs untouched, counts and sizes come back as zero, and functions returning a ZrkResult
// refuse with "not yet", except for the header check. Several of these functions are also defined
// in codec/ZrkStreams.cpp and codec/ZrkWriter.cpp with the same signatures, so one program cannot
// link both definitions.
int ZrkResult::IoErrorNumber() const {
    return 0;
}
void ParseImageHeader(const uint8_t*, ImageHeader&) {}
void SerializeImageHeader(const ImageHeader&, uint8_t*) {}
// With zero channels, a loop over the channels does nothing.
int ChannelCount(const ImageHeader&) {
    return 0;
}
// Returns the default result, the one the codec uses for success, so any header passes.
ZrkResult CheckImageHeader(const ImageHeader&) {
    return {};
}
uint64_t SymbolSectionBytes(uint64_t) {
    return 0;
}
uint64_t ValueSectionBytes(uint64_t, int) {
    return 0;
}
uint64_t ImageFileSize(const ImageHeader&) {
    return 0;
}
// The header is not filled in; a caller must look at the result before using it.
ZrkResult ReadImageHeader(const char*, ImageHeader&) {
    return {ZrkStatus::Refused, "not yet"};
}
void UnpackSymbols(const uint8_t*, size_t, uint8_t*) {}
void UnpackValues(const uint8_t*, size_t, int, uint8_t*) {}
void PackSymbols(const uint8_t*, size_t, uint8_t*) {}
void PackValues(const uint8_t*, size_t, int, uint8_t*) {}
void ExpandSymbols(int32_t*, const uint8_t*, size_t, const uint8_t*, size_t, int, int) {}
ZrkResult ReadCoefficientStreams(const char*, int32_t*, int32_t*, int32_t*, double*, double*,
                                 double*, size_t) {
    return {ZrkStatus::Refused, "not yet"};
}
void Dequantize(const int32_t*, double*, int, int, int, const double*) {}
void InverseTransform(double*, double*, int, int, int, int, int) {}
uint8_t PackByte(double) {
    return 0;
}
void PackGray(const double*, uint8_t*, size_t) {}
void PackBgrx(const double*, const double*, const double*, uint8_t*, size_t) {}
// The pixel vector keeps whatever size and contents it had.
ZrkResult DecodeImage(const char*, ImageHeader&, std::vector<uint8_t>&, bool) {
    return {ZrkStatus::Refused, "not yet"};
}
ZrkResult DecodeImageBytes(const uint8_t*, size_t, ImageHeader&, std::vector<uint8_t>&, bool) {
    return {ZrkStatus::Refused, "not yet"};
}
void ForwardTransform(double*, double*, int, int, int, int, int) {}
// Reports zero and leaves the details as they are.
int ThresholdDetails(double*, double, int, int, int) {
    return 0;
}
void Quantize(const double*, int32_t*, int, int, int, int, double*) {}
int CountZeros(const int32_t*, int, int) {
    return 0;
}
void EncodeSymbols(const int32_t*, uint8_t*, uint32_t&, uint8_t*, uint32_t&, int, int, int) {}
ZrkResult WriteImage(const char*, const int32_t*, const int32_t*, const int32_t*, int, int, int,
                     int, const double*, const double*, const double*, int) {
    return {ZrkStatus::Refused, "not yet"};
}
ZrkResult EncodePixels(const char*, const uint8_t*, int, int, int, int, int, double) {
    return {ZrkStatus::Refused, "not yet"};
}
