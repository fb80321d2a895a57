// Pieces the codec's own modules share: the byte source of the decoder, the reading steps and
// the checks the writer makes.
#pragma once

#include "codec/Zrk.h"

#include <cmath>
#include <cstdio>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where the decoder's bytes come from: a file, or a file image in memory.
struct ZrkSource {
    std::FILE* file = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    std::string name;
};

ZrkResult OpenFileSource(const char* path, ZrkSource& source);
void OpenMemorySource(const uint8_t* data, size_t size, ZrkSource& source);
void CloseSource(ZrkSource& source);
bool ReadSource(ZrkSource& source, void* out, size_t count);
bool RewindSource(ZrkSource& source);
// All the bytes the source holds, or UINT64_MAX when that cannot be known (a pipe).
uint64_t SourceSize(const ZrkSource& source);
ZrkResult SourceEndsEarly(const ZrkSource& source, const char* what);
// The file is shorter than it must be: "ends after N of M bytes".
ZrkResult SourceEndsAfter(const ZrkSource& source, uint64_t available, uint64_t needed);

ZrkResult Failure(ZrkStatus status, const std::string& name, const std::string& what);

ZrkResult ReadHeaderFrom(ZrkSource& source, ImageHeader& header);
// Reads the header again (refused unless W * H is planeSize), the scale tables, then channel by
// channel its streams into planeOf(c), calling channelRead(c) once a channel's plane is complete.
ZrkResult ReadStreamsFrom(ZrkSource& source, double* const* tables, size_t planeSize,
                          const std::function<int32_t*(int)>& planeOf,
                          const std::function<void(int)>& channelRead);

// The writer keeps to what the reader accepts: 8 or 24 bits, L <= 16, B in 1..8, sizes that
// fit 16 bits and are multiples of 2^(L+1).
ZrkResult CheckWriteParameters(const char* path, int W, int H, int bitsPerPixel, int L, int B);

// One channel's reconstruction: dequantise coefficients into real, inverse-transform into the
// pixel bytes (pixels[(y * W + x) * step + offset]); scratch holds InverseScratchSize(W, H).
struct ZrkChannelJob {
    const ImageHeader* header;
    const int32_t* coefficients;
    const double* scaleTable;
    double* real;
    double* scratch;
    uint8_t* pixels;
    int step, offset;
};
using ZrkChannelDecoder = void (*)(const ZrkChannelJob& job);
// DecodeImageBytes with a given reconstruction: the library's uses ZrkArithmetic; the tests
// compare it with the other backend's (codec/ZrkSteps.h).
ZrkResult DecodeImageBytesUsing(ZrkChannelDecoder decodeChannel, const uint8_t* data, size_t size,
                                ImageHeader& header, std::vector<uint8_t>& pixels, bool allocate);

// InverseTransform with a caller-owned temporary of at least w * h doubles, reused by every level.
void InverseTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch);
// The top level of the inverse transform straight into pixel bytes, without a full-size output
// plane: out[(y * W + x) * step + offset] receives the packed value of sample (x, y). src is
// scratch for the lower levels; scratch holds InverseScratchSize(W, H) doubles.
void InverseTransformToBytes(double* src, int W, int H, int depth, double* scratch, uint8_t* out,
                             int step, int offset);
inline size_t InverseScratchSize(int W, int H) {
    return 3 * size_t(W) + size_t(W / 2) * (H / 2);
}
void ForwardTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch);

// Calls visit(y, x0, x1) for every row piece of the detail region of a level (level <= L), or of
// the final approximation block (level == L + 1).
template <class Visit> void ForEachRegionRow(int W, int H, int L, int level, Visit visit) {
    if (level > L) {
        for (int y = 0; y < (H >> (L + 1)); ++y)
            visit(y, 0, W >> (L + 1));
        return;
    }
    for (int y = 0; y < (H >> level); ++y)
        visit(y, y < (H >> (level + 1)) ? (W >> (level + 1)) : 0, W >> level);
}

// Clamped to 0..255 (NaN, which a hostile scale table can produce, to 0), then rounded in the
// current rounding mode: to nearest, ties to even.
inline uint8_t PackValue(double v) {
    v = v > 0 ? v : 0;
    v = v < 255 ? v : 255;
#if defined(__SSE2__)
    return uint8_t(_mm_cvtsd_si32(_mm_set_sd(v))); // what lrint does, without the call
#else
    return uint8_t(std::lrint(v));
#endif
}
