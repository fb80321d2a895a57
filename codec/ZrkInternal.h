// Pieces the codec's own modules share: the byte source of the decoder, the reading steps and
// the checks the writer makes.
#pragma once

#include "codec/Zrk.h"

#include <cstdio>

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

ZrkResult Failure(ZrkStatus status, const std::string& name, const std::string& what);

ZrkResult ReadHeaderFrom(ZrkSource& source, ImageHeader& header);
ZrkResult ReadStreamsFrom(ZrkSource& source, int32_t* plane1, int32_t* plane2, int32_t* plane3,
                          double* table1, double* table2, double* table3, size_t planeSize);

// The writer keeps to what the reader accepts: 8 or 24 bits, L <= 16, B in 1..8, sizes that
// fit 16 bits and are multiples of 2^(L+1).
ZrkResult CheckWriteParameters(const char* path, int W, int H, int bitsPerPixel, int L, int B);

// InverseTransform with a caller-owned temporary of at least w * h doubles, reused by every level.
void InverseTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch);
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
