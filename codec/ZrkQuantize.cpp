// Quantisation with one scale per decomposition level, its inverse, and the detail threshold.
#include "codec/ZrkSteps.h"

void Dequantize(const int32_t* plane, double* out, int W, int H, int L, const double* scaleTable) {
    zrk_steps::Dequantize<ZrkArithmetic>(plane, out, W, H, L, scaleTable);
}

void Quantize(const double* plane, int32_t* out, int W, int H, int L, int B, double* scaleTable) {
    zrk_steps::Quantize<ZrkArithmetic>(plane, out, W, H, L, B, scaleTable);
}

// Returns only the newly cleared details: values already zero are not counted, and a magnitude
// equal to the threshold is cleared too.
int ThresholdDetails(double* plane, double threshold, int W, int H, int L) {
    if (!zrk_steps::LevelsFit(W, H, L))
        return 0;
    int count = 0;
    for (int y = 0; y < H; ++y) {
        double* row = plane + size_t(y) * W;
        // Rows crossing the final approximation block start past it: with W = H = 16 and L = 1,
        // rows 0 to 3 start at x = 4.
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
    // The product is taken in size_t because W * H could overflow int.
    for (size_t p = 0, size = size_t(W) * size_t(H); p < size; ++p)
        count += plane[p] == 0;
    return count;
}
