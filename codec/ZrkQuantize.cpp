// Quantisation with one scale per decomposition level, its inverse, and the detail threshold.
#include "codec/ZrkInternal.h"

#include <cmath>

namespace {

bool LevelsFit(int W, int H, int L) {
    return W > 0 && H > 0 && L >= 0 && L <= kMaxLevels;
}

// The decoder multiplies by the reciprocal rounded to double, never divides by the scale.
double Reciprocal(double scale) {
    return scale != 0 ? double(1.0L / scale) : 0.0;
}

double RegionScale(const double* plane, int W, int H, int L, int level, int B) {
    double minimum = 100000000.0, maximum = -100000000.0;
    ForEachRegionRow(W, H, L, level, [&](int y, int x0, int x1) {
        const double* row = plane + size_t(y) * W;
        for (int x = x0; x < x1; ++x) {
            if (row[x] < minimum)
                minimum = row[x];
            if (row[x] > maximum)
                maximum = row[x];
        }
    });
    if (minimum == 0 && maximum == 0)
        return 0;
    const long double largest =
        std::fabs(maximum) >= std::fabs(minimum) ? std::fabs(maximum) : std::fabs(minimum);
    return double((long double)((1 << B) - 1) / largest);
}

} // namespace

void Dequantize(const int32_t* plane, double* out, int W, int H, int L, const double* scaleTable) {
    if (!LevelsFit(W, H, L))
        return;
    for (int level = 0; level <= L + 1; ++level) {
        const double f = Reciprocal(scaleTable[level]);
        ForEachRegionRow(W, H, L, level, [&](int y, int x0, int x1) {
            const size_t row = size_t(y) * W;
            for (int x = x0; x < x1; ++x)
                out[row + x] = double((long double)plane[row + x] * f);
        });
    }
}

void Quantize(const double* plane, int32_t* out, int W, int H, int L, int B, double* scaleTable) {
    if (!LevelsFit(W, H, L) || B < 1 || B > 8)
        return;
    for (int level = 0; level <= L + 1; ++level) {
        const double scale = RegionScale(plane, W, H, L, level, B);
        ForEachRegionRow(W, H, L, level, [&](int y, int x0, int x1) {
            const size_t row = size_t(y) * W;
            for (int x = x0; x < x1; ++x)
                out[row + x] = int32_t(std::llrint((long double)plane[row + x] * scale));
        });
        scaleTable[level] = scale;
    }
}

int ThresholdDetails(double* plane, double threshold, int W, int H, int L) {
    if (!LevelsFit(W, H, L))
        return 0;
    int count = 0;
    for (int y = 0; y < H; ++y) {
        double* row = plane + size_t(y) * W;
        for (int x = y < (H >> (L + 1)) ? (W >> (L + 1)) : 0; x < W; ++x) {
            if (row[x] != 0 && std::fabs(row[x]) <= threshold) {
                row[x] = 0;
                ++count;
            }
        }
    }
    return count;
}

int CountZeros(const int32_t* plane, int W, int H) {
    if (W <= 0 || H <= 0)
        return 0;
    int count = 0;
    for (size_t p = 0, size = size_t(W) * size_t(H); p < size; ++p)
        count += plane[p] == 0;
    return count;
}
