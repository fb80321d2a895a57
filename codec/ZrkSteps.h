// The codec's arithmetic steps as templates over the arithmetic (codec/ZrkExtended.h): the
// multi-level 2-D Haar transform, forward for the encoder and inverse with the smoothing rule
// for the decoder, and the quantisation with one scale per level. The library instantiates them
// with ZrkArithmetic; the tests also with the other backend, to compare the two.
#pragma once

#include "codec/ZrkExtended.h"
#include "codec/ZrkInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zrk_steps {

// Picks without a jump: whether a detail is zero follows no pattern a branch predictor could
// learn, and a wrong guess costs more than computing both candidates.
inline double Select(bool condition, double yes, double no) {
    uint64_t a, b;
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const uint64_t mask = 0 - uint64_t(condition);
    const uint64_t bits = (a & mask) | (b & ~mask);
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The pair rule for an inner pair (0 < r < m - 1). afterMoves: r = m - 2 or L_(r+1) != L_(r+2);
// beforeMoves: r = 1 or L_(r-1) != L_(r-2). When H_r = 0 and no smoothing applies, the plain
// outputs are the rule's L_r * k, since L_r + 0 and L_r - 0 are L_r exactly; except for the sign
// of a zero L_r, which L_r * k keeps and the plain sum may not, so a zero L_r is taken as it is.
template <class X>
void InnerPair(double l, double h, double before, double after, double highBefore, double highAfter,
               bool beforeMoves, bool afterMoves, double& even, double& odd) {
    const bool flat = h == 0;
    const bool smoothEven = flat & (highBefore == 0) & (l != after) & afterMoves;
    const bool smoothOdd = flat & (highAfter == 0) & (l != before) & beforeMoves;
    const bool zero = flat & (l == 0);
    if constexpr (X::kCheapCandidates) {
        even = Select(smoothEven, X::Smoothed(l, before), Select(zero, l, X::PlainSum(l, h)));
        odd = Select(smoothOdd, X::Smoothed(l, after), Select(zero, l, X::PlainDifference(l, h)));
    } else {
        even = smoothEven ? X::Smoothed(l, before) : zero ? l : X::PlainSum(l, h);
        odd = smoothOdd ? X::Smoothed(l, after) : zero ? l : X::PlainDifference(l, h);
    }
}

#if defined(__SSE2__)
inline __m128d Blend(__m128d mask, __m128d yes, __m128d no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}
#endif

// A stretch of n inner pairs whose inputs lie in arrays: pair i has L = low[i], H = high[i],
// neighbours before[i] and after[i] with details highBefore[i] and highAfter[i], and the values
// two away before2[i] and after2[i] (not compared when firstInner or lastInner says they do not
// exist). Interleaved output: even[2i] and even[2i + 1]; otherwise even[i] and odd[i].
struct InnerStretch {
    const double *low, *high, *before, *after, *highBefore, *highAfter, *before2, *after2;
    bool firstInner, lastInner;
};

// With the extended-precision unit every candidate is cheap: they come a chunk at a time, then
// the comparisons and the choice run two pairs at once.
template <class X, bool Interleaved>
void InnerPairsAllCandidates(const InnerStretch& in, int n, double* even, double* odd) {
    constexpr int kChunk = 64;
    double plainEven[kChunk], plainOdd[kChunk], smoothEven[kChunk], smoothOdd[kChunk];
    for (int start = 0; start < n; start += kChunk) {
        const int count = std::min(kChunk, n - start);
        for (int i = 0; i < count; ++i) {
            const double l = in.low[start + i], h = in.high[start + i];
            plainEven[i] = X::PlainSum(l, h);
            plainOdd[i] = X::PlainDifference(l, h);
            smoothEven[i] = X::Smoothed(l, in.before[start + i]);
            smoothOdd[i] = X::Smoothed(l, in.after[start + i]);
        }
        int i = 0;
#if defined(__SSE2__)
        const __m128d zeros = _mm_setzero_pd();
        const __m128d beforeAlways = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(in.firstInner)));
        const __m128d afterAlways = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(in.lastInner)));
        for (; i + 2 <= count; i += 2) {
            const int k = start + i;
            const __m128d l = _mm_loadu_pd(in.low + k), before = _mm_loadu_pd(in.before + k);
            const __m128d after = _mm_loadu_pd(in.after + k);
            const __m128d flat = _mm_cmpeq_pd(_mm_loadu_pd(in.high + k), zeros);
            const __m128d beforeMoves =
                _mm_or_pd(beforeAlways, _mm_cmpneq_pd(before, _mm_loadu_pd(in.before2 + k)));
            const __m128d afterMoves =
                _mm_or_pd(afterAlways, _mm_cmpneq_pd(after, _mm_loadu_pd(in.after2 + k)));
            const __m128d smoothE =
                _mm_and_pd(_mm_and_pd(flat, _mm_cmpeq_pd(_mm_loadu_pd(in.highBefore + k), zeros)),
                           _mm_and_pd(_mm_cmpneq_pd(l, after), afterMoves));
            const __m128d smoothO =
                _mm_and_pd(_mm_and_pd(flat, _mm_cmpeq_pd(_mm_loadu_pd(in.highAfter + k), zeros)),
                           _mm_and_pd(_mm_cmpneq_pd(l, before), beforeMoves));
            const __m128d zero = _mm_and_pd(flat, _mm_cmpeq_pd(l, zeros));
            const __m128d keepE = Blend(zero, l, _mm_loadu_pd(plainEven + i));
            const __m128d keepO = Blend(zero, l, _mm_loadu_pd(plainOdd + i));
            const __m128d e = Blend(smoothE, _mm_loadu_pd(smoothEven + i), keepE);
            const __m128d o = Blend(smoothO, _mm_loadu_pd(smoothOdd + i), keepO);
            if (Interleaved) {
                _mm_storeu_pd(even + 2 * k, _mm_unpacklo_pd(e, o));
                _mm_storeu_pd(even + 2 * k + 2, _mm_unpackhi_pd(e, o));
            } else {
                _mm_storeu_pd(even + k, e);
                _mm_storeu_pd(odd + k, o);
            }
        }
#endif
        for (; i < count; ++i) {
            const int k = start + i;
            const double l = in.low[k], before = in.before[k], after = in.after[k];
            const bool flat = in.high[k] == 0;
            const bool beforeMoves = in.firstInner || before != in.before2[k];
            const bool afterMoves = in.lastInner || after != in.after2[k];
            const bool zero = flat & (l == 0);
            const double e = Select(flat & (in.highBefore[k] == 0) & (l != after) & afterMoves,
                                    smoothEven[i], Select(zero, l, plainEven[i]));
            const double o = Select(flat & (in.highAfter[k] == 0) & (l != before) & beforeMoves,
                                    smoothOdd[i], Select(zero, l, plainOdd[i]));
            (Interleaved ? even[2 * k] : even[k]) = e;
            (Interleaved ? even[2 * k + 1] : odd[k]) = o;
        }
    }
}

// With the emulation a candidate costs too much to compute one that is not taken, and a branch
// per pair on its details would be mispredicted half the time: the pairs of a chunk are sorted
// into lists without jumps first (full plain pairs, flat pairs whose two plain outputs are both
// L * k, smoothed outputs), each list is computed in one loop, then the choice is made as above.
template <class X, bool Interleaved>
void InnerPairsChosen(const InnerStretch& in, int n, double* even, double* odd) {
    constexpr int kChunk = 64;
    // Entries no list writes are not taken, but are read: they start as zeros.
    double plainEven[kChunk] = {}, plainOdd[kChunk] = {}, smoothEven[kChunk] = {},
           smoothOdd[kChunk] = {};
    uint8_t pairs[kChunk], flats[kChunk], evens[kChunk], odds[kChunk];
    bool chooseEven[kChunk], chooseOdd[kChunk], zeros[kChunk];
    for (int start = 0; start < n; start += kChunk) {
        const int count = std::min(kChunk, n - start);
        int pairCount = 0, flatCount = 0, evenCount = 0, oddCount = 0;
        for (int i = 0; i < count; ++i) {
            const int k = start + i;
            const double l = in.low[k], before = in.before[k], after = in.after[k];
            const bool flat = in.high[k] == 0;
            const bool beforeMoves = in.firstInner || before != in.before2[k];
            const bool afterMoves = in.lastInner || after != in.after2[k];
            const bool smoothE = flat & (in.highBefore[k] == 0) & (l != after) & afterMoves;
            const bool smoothO = flat & (in.highAfter[k] == 0) & (l != before) & beforeMoves;
            const bool zero = flat & (l == 0);
            chooseEven[i] = smoothE;
            chooseOdd[i] = smoothO;
            zeros[i] = zero;
            pairs[pairCount] = uint8_t(i);
            pairCount += !flat;
            flats[flatCount] = uint8_t(i);
            flatCount += flat & !zero & !(smoothE & smoothO);
            evens[evenCount] = uint8_t(i);
            evenCount += smoothE;
            odds[oddCount] = uint8_t(i);
            oddCount += smoothO;
        }
        const double* low = in.low + start;
        for (int j = 0; j < pairCount; ++j) {
            const int i = pairs[j];
            plainEven[i] = X::PlainSum(low[i], in.high[start + i]);
            plainOdd[i] = X::PlainDifference(low[i], in.high[start + i]);
        }
        for (int j = 0; j < flatCount; ++j) {
            const int i = flats[j];
            plainEven[i] = plainOdd[i] = X::PlainSum(low[i], 0.0); // L + 0 and L - 0 are L
        }
        for (int j = 0; j < evenCount; ++j)
            smoothEven[evens[j]] = X::Smoothed(low[evens[j]], in.before[start + evens[j]]);
        for (int j = 0; j < oddCount; ++j)
            smoothOdd[odds[j]] = X::Smoothed(low[odds[j]], in.after[start + odds[j]]);
        for (int i = 0; i < count; ++i) {
            const double e =
                Select(chooseEven[i], smoothEven[i], Select(zeros[i], low[i], plainEven[i]));
            const double o =
                Select(chooseOdd[i], smoothOdd[i], Select(zeros[i], low[i], plainOdd[i]));
            const int k = start + i;
            (Interleaved ? even[2 * k] : even[k]) = e;
            (Interleaved ? even[2 * k + 1] : odd[k]) = o;
        }
    }
}

template <class X, bool Interleaved>
void InnerPairs(const InnerStretch& in, int n, double* even, double* odd) {
    if constexpr (X::kCheapCandidates)
        InnerPairsAllCandidates<X, Interleaved>(in, n, even, odd);
    else
        InnerPairsChosen<X, Interleaved>(in, n, even, odd);
}

// Vertical step of pair r of m: rows r and m + r of src (w values each) into the rows even and
// odd.
template <class X>
void InverseColumns(const double* src, int w, int stride, int r, int m, double* even, double* odd) {
    const double* low = src + size_t(r) * stride;
    const double* high = src + size_t(m + r) * stride;
    if (r == 0 || r == m - 1) {
        for (int x = 0; x < w; ++x) {
            even[x] = X::PlainSum(low[x], high[x]);
            odd[x] = X::PlainDifference(low[x], high[x]);
        }
        return;
    }
    InnerStretch in;
    in.low = low;
    in.high = high;
    in.before = low - stride;
    in.after = low + stride;
    in.highBefore = high - stride;
    in.highAfter = high + stride;
    in.firstInner = r == 1;
    in.lastInner = r == m - 2;
    // Rows two away are compared only when they exist; otherwise the neighbour stands in.
    in.before2 = in.firstInner ? in.before : in.before - stride;
    in.after2 = in.lastInner ? in.after : in.after + stride;
    InnerPairs<X, false>(in, w, even, odd);
}

// Horizontal step of one row of m pairs (low half, then high half) into 2m values.
template <class X> void InverseRow(const double* row, int m, double* out) {
    const double* low = row;
    const double* high = row + m;
    for (int r : {0, m - 1}) { // the same pair twice when m = 1
        out[2 * r] = X::PlainSum(low[r], high[r]);
        out[2 * r + 1] = X::PlainDifference(low[r], high[r]);
    }
    // Pairs 1 and m - 2 lack a value two away on one side; the rest go as one stretch.
    for (int r : {1, m - 2}) {
        if (r < 1 || r > m - 2)
            continue;
        InnerPair<X>(low[r], high[r], low[r - 1], low[r + 1], high[r - 1], high[r + 1],
                     r == 1 || low[r - 1] != low[r - 2], r == m - 2 || low[r + 1] != low[r + 2],
                     out[2 * r], out[2 * r + 1]);
    }
    if (m < 5)
        return;
    const InnerStretch in = {low + 2,  high + 2, low + 1, low + 3, high + 1,
                             high + 3, low,      low + 4, false,   false};
    InnerPairs<X, true>(in, m - 4, out + 4, nullptr);
}

template <class X>
void InverseTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    if (w < 2 || h < 2)
        return;
    if (depth > 0)
        InverseTransformWith<X>(src, src, w / 2, h / 2, stride, depth - 1, scratch);
    // Columns into the temporary (w doubles a row), pair by pair so rows are walked in order.
    const int rowsHalf = h / 2;
    for (int r = 0; r < rowsHalf; ++r) {
        double* even = scratch + size_t(2 * r) * w;
        InverseColumns<X>(src, w, stride, r, rowsHalf, even, even + w);
    }
    // Rows from the temporary straight into dst: src is no longer read.
    for (int y = 0; y < h; ++y)
        InverseRow<X>(scratch + size_t(y) * w, w / 2, dst + size_t(y) * stride);
}

template <class X>
void InverseTransformToBytes(double* src, int W, int H, int depth, double* scratch, uint8_t* out,
                             int step, int offset) {
    if (W < 2 || H < 2)
        return;
    double* even = scratch;
    double* odd = scratch + W;
    double* row = scratch + 2 * size_t(W);
    if (depth > 0)
        InverseTransformWith<X>(src, src, W / 2, H / 2, W, depth - 1, scratch + 3 * size_t(W));
    // Every pair of rows is finished as soon as its vertical step is done: src is only read.
    const int rowsHalf = H / 2;
    for (int r = 0; r < rowsHalf; ++r) {
        InverseColumns<X>(src, W, W, r, rowsHalf, even, odd);
        for (int half = 0; half < 2; ++half) {
            InverseRow<X>(half == 0 ? even : odd, W / 2, row);
            uint8_t* pixels = out + size_t(2 * r + half) * W * step + offset;
            for (int x = 0; x < W; ++x)
                pixels[x * step] = PackValue(row[x]);
        }
    }
}

template <class X>
void ForwardTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    if (w < 2 || h < 2)
        return;
    const int colsHalf = w / 2, rowsHalf = h / 2;
    for (int y = 0; y < h; ++y) {
        const double* in = src + size_t(y) * stride;
        double* out = scratch + size_t(y) * w;
        for (int s = 0; s < colsHalf; ++s) {
            out[s] = X::PlainSum(in[2 * s], in[2 * s + 1]);
            out[colsHalf + s] = X::PlainDifference(in[2 * s], in[2 * s + 1]);
        }
    }
    for (int r = 0; r < rowsHalf; ++r) {
        const double* even = scratch + size_t(2 * r) * w;
        const double* odd = even + w;
        double* sum = dst + size_t(r) * stride;
        double* difference = dst + size_t(rowsHalf + r) * stride;
        for (int x = 0; x < w; ++x) {
            sum[x] = X::PlainSum(even[x], odd[x]);
            difference[x] = X::PlainDifference(even[x], odd[x]);
        }
    }
    if (depth > 0)
        ForwardTransformWith<X>(dst, dst, w / 2, h / 2, stride, depth - 1, scratch);
}

inline bool LevelsFit(int W, int H, int L) {
    return W > 0 && H > 0 && L >= 0 && L <= kMaxLevels;
}

// The decoder multiplies by the reciprocal rounded to double, never divides by the scale.
template <class X> double Reciprocal(double scale) {
    return scale != 0 ? X::Ratio(1, scale) : 0.0;
}

template <class X> double RegionScale(const double* plane, int W, int H, int L, int level, int B) {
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
    const double largest =
        std::fabs(maximum) >= std::fabs(minimum) ? std::fabs(maximum) : std::fabs(minimum);
    return X::Ratio((1 << B) - 1, largest);
}

template <class X>
void Dequantize(const int32_t* plane, double* out, int W, int H, int L, const double* scaleTable) {
    if (!LevelsFit(W, H, L))
        return;
    for (int level = 0; level <= L + 1; ++level) {
        const double f = Reciprocal<X>(scaleTable[level]);
        ForEachRegionRow(W, H, L, level, [&](int y, int x0, int x1) {
            const size_t row = size_t(y) * W;
            for (int x = x0; x < x1; ++x)
                out[row + x] = X::Scaled(plane[row + x], f);
        });
    }
}

template <class X>
void Quantize(const double* plane, int32_t* out, int W, int H, int L, int B, double* scaleTable) {
    if (!LevelsFit(W, H, L) || B < 1 || B > 8)
        return;
    for (int level = 0; level <= L + 1; ++level) {
        const double scale = RegionScale<X>(plane, W, H, L, level, B);
        ForEachRegionRow(W, H, L, level, [&](int y, int x0, int x1) {
            const size_t row = size_t(y) * W;
            for (int x = x0; x < x1; ++x)
                out[row + x] = X::Quantized(plane[row + x], scale);
        });
        scaleTable[level] = scale;
    }
}

// One channel of a decode: dequantisation, then the inverse transform into its pixel bytes.
template <class X> void DecodeChannel(const ZrkChannelJob& job) {
    const int W = job.header->width, H = job.header->height, L = job.header->levels;
    Dequantize<X>(job.coefficients, job.real, W, H, L, job.scaleTable);
    InverseTransformToBytes<X>(job.real, W, H, L, job.scratch, job.pixels, job.step, job.offset);
}

} // namespace zrk_steps
