// The multi-level 2-D Haar transform: forward for the encoder, inverse with the smoothing rule
// for the decoder. Every stored value is one expression evaluated with a 64-bit mantissa and
// rounded to double once; the files and pixels depend on that.
#include "codec/ZrkInternal.h"

#include <algorithm>
#include <new>

namespace {

constexpr long double kHalfRoot = 0.7071067811865476; // the double nearest 1/sqrt(2)
constexpr long double kNear = 0.8L;
constexpr long double kFar = 0.2L;

// Pair r of m: low[i * step] and high[i * step] are L_i and H_i. Writes the even and odd output.
inline void InversePair(const double* low, const double* high, ptrdiff_t step, int r, int m,
                        double& even, double& odd) {
    const double l = low[r * step], h = high[r * step];
    if (h != 0 || r == 0 || r == m - 1) {
        even = double(((long double)l + h) * kHalfRoot);
        odd = double(((long double)l - h) * kHalfRoot);
        return;
    }
    const double before = low[(r - 1) * step], after = low[(r + 1) * step];
    if (high[(r - 1) * step] == 0 && l != after && (r == m - 2 || after != low[(r + 2) * step]))
        even = double((kNear * l + kFar * before) * kHalfRoot);
    else
        even = double((long double)l * kHalfRoot);
    if (high[(r + 1) * step] == 0 && l != before && (r == 1 || before != low[(r - 2) * step]))
        odd = double((kNear * l + kFar * after) * kHalfRoot);
    else
        odd = double((long double)l * kHalfRoot);
}

} // namespace

void InverseTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    if (w < 2 || h < 2)
        return;
    if (depth > 0)
        InverseTransformWith(src, src, w / 2, h / 2, stride, depth - 1, scratch);
    // Columns into the temporary (w doubles a row), pair by pair so rows are walked in order.
    const int rowsHalf = h / 2;
    for (int r = 0; r < rowsHalf; ++r) {
        double* even = scratch + size_t(2 * r) * w;
        double* odd = even + w;
        for (int x = 0; x < w; ++x)
            InversePair(src + x, src + size_t(rowsHalf) * stride + x, stride, r, rowsHalf, even[x],
                        odd[x]);
    }
    // Rows from the temporary straight into dst: src is no longer read.
    const int colsHalf = w / 2;
    for (int y = 0; y < h; ++y) {
        const double* row = scratch + size_t(y) * w;
        double* out = dst + size_t(y) * stride;
        for (int r = 0; r < colsHalf; ++r)
            InversePair(row, row + colsHalf, 1, r, colsHalf, out[2 * r], out[2 * r + 1]);
    }
}

void InverseTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth) {
    (void)rows; // the temporary only needs the top level's w x h
    if (w < 2 || h < 2)
        return;
    std::vector<double> scratch(size_t(w) * size_t(h));
    InverseTransformWith(src, dst, w, h, stride, depth, scratch.data());
}

void ForwardTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    if (w < 2 || h < 2)
        return;
    const int colsHalf = w / 2, rowsHalf = h / 2;
    for (int y = 0; y < h; ++y) {
        const double* in = src + size_t(y) * stride;
        double* out = scratch + size_t(y) * w;
        for (int s = 0; s < colsHalf; ++s) {
            out[s] = double(((long double)in[2 * s] + in[2 * s + 1]) * kHalfRoot);
            out[colsHalf + s] = double(((long double)in[2 * s] - in[2 * s + 1]) * kHalfRoot);
        }
    }
    for (int r = 0; r < rowsHalf; ++r) {
        const double* even = scratch + size_t(2 * r) * w;
        const double* odd = even + w;
        double* sum = dst + size_t(r) * stride;
        double* difference = dst + size_t(rowsHalf + r) * stride;
        for (int x = 0; x < w; ++x) {
            sum[x] = double(((long double)even[x] + odd[x]) * kHalfRoot);
            difference[x] = double(((long double)even[x] - odd[x]) * kHalfRoot);
        }
    }
    if (depth > 0)
        ForwardTransformWith(dst, dst, w / 2, h / 2, stride, depth - 1, scratch);
}

void ForwardTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth) {
    (void)rows;
    if (w < 2 || h < 2)
        return;
    std::vector<double> scratch(size_t(w) * size_t(h));
    ForwardTransformWith(src, dst, w, h, stride, depth, scratch.data());
}
