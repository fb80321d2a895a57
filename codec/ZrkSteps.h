// The codec's arithmetic steps as templates over the arithmetic (codec/ZrkExtended.h): the
// multi-level 2-D Haar transform, forward for the encoder and inverse with the smoothing rule
// for the decoder, and the quantisation with one scale per level. The library instantiates them
// with ZrkArithmetic; the tests also with the other backend, to compare the two.
#pragma once

#include "codec/ZrkExtended.h"
#include "codec/ZrkInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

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

// A stretch of n inner pairs (0 < r < m - 1) whose inputs lie in arrays: pair i has L = low[i],
// H = high[i], neighbours before[i] and after[i] with details highBefore[i] and highAfter[i], and
// the values two away before2[i] and after2[i] (read but not compared when firstInner or
// lastInner says they do not exist: then the neighbour stands in). Interleaved output: even[2i]
// and even[2i + 1]; otherwise even[i] and odd[i].
struct InnerStretch {
    const double *low, *high, *before, *after, *highBefore, *highAfter, *before2, *after2;
    bool firstInner, lastInner;
};

// The stretch starting at pair r of m, whose L and H are at low and high, neighbours step apart.
inline InnerStretch StretchAt(const double* low, const double* high, ptrdiff_t step, int r, int m) {
    InnerStretch in;
    in.low = low;
    in.high = high;
    in.before = low - step;
    in.after = low + step;
    in.highBefore = high - step;
    in.highAfter = high + step;
    in.firstInner = r == 1;
    in.lastInner = r == m - 2;
    in.before2 = in.firstInner ? in.before : in.before - step;
    in.after2 = in.lastInner ? in.after : in.after + step;
    return in;
}

// The pair rule runs on one pair (values double, conditions bool) or, with SSE2, on two at once
// (values as lanes of a register, a condition as a lane of all ones).
struct OnePair {
    using Value = double;
    using Mask = bool;
    static Value Load(const double* p) { return *p; }
    static Mask And(Mask a, Mask b) { return a & b; }
    // Whether the neighbour v moves: the value two away is neither read nor compared when the
    // stretch says it does not exist (a test the compiler can hoist out of the loop).
    static Mask Moves(bool always, Value v, const double* twoAway) {
        return always || v != *twoAway;
    }
    static Mask IsZero(Value v) { return v == 0; }
    static Mask Differs(Value a, Value b) { return a != b; }
    static Value Pick(Mask m, Value yes, Value no) { return Select(m, yes, no); }
};

#if defined(__SSE2__)
struct TwoPairs {
    using Value = __m128d;
    using Mask = __m128d;
    static Value Load(const double* p) { return _mm_loadu_pd(p); }
    static Mask Always(bool condition) {
        return _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(condition)));
    }
    static Mask And(Mask a, Mask b) { return _mm_and_pd(a, b); }
    static Mask Moves(bool always, Value v, const double* twoAway) {
        return _mm_or_pd(Always(always), _mm_cmpneq_pd(v, Load(twoAway)));
    }
    static Mask IsZero(Value v) { return _mm_cmpeq_pd(v, _mm_setzero_pd()); }
    static Mask Differs(Value a, Value b) { return _mm_cmpneq_pd(a, b); }
    static Value Pick(Mask m, Value yes, Value no) {
        return _mm_or_pd(_mm_and_pd(m, yes), _mm_andnot_pd(m, no));
    }
};
#endif

// What the rule picks for a pair; flat is H_r = 0.
template <class Lanes> struct PairChoice {
    typename Lanes::Mask flat, smoothEven, smoothOdd, zero;
};

// The pair rule for pair k of a stretch: the even output is smoothed with the neighbour before
// when H_r = 0, H_(r-1) = 0, L_r != L_(r+1) and L_(r+1) moves (r = m - 2 or L_(r+1) != L_(r+2)),
// the odd one mirrored. When H_r = 0 and no smoothing applies, the plain outputs are the rule's
// L_r * k, since L_r + 0 and L_r - 0 are L_r exactly; except for the sign of a zero L_r, which
// L_r * k keeps and the plain sum may not, so a zero L_r is taken as it is.
// Inlined into its loops: a call per pair costs as much as the rule.
template <class Lanes>
[[gnu::always_inline]] inline PairChoice<Lanes> ChoosePair(const InnerStretch& in, int k) {
    using P = Lanes;
    const typename P::Value l = P::Load(in.low + k);
    const typename P::Value before = P::Load(in.before + k), after = P::Load(in.after + k);
    const typename P::Mask beforeMoves = P::Moves(in.firstInner, before, in.before2 + k);
    const typename P::Mask afterMoves = P::Moves(in.lastInner, after, in.after2 + k);
    const typename P::Mask flat = P::IsZero(P::Load(in.high + k));
    PairChoice<Lanes> c;
    c.flat = flat;
    c.smoothEven = P::And(P::And(flat, P::IsZero(P::Load(in.highBefore + k))),
                          P::And(P::Differs(l, after), afterMoves));
    c.smoothOdd = P::And(P::And(flat, P::IsZero(P::Load(in.highAfter + k))),
                         P::And(P::Differs(l, before), beforeMoves));
    c.zero = P::And(flat, P::IsZero(l));
    return c;
}

// One output of the rule from its candidates (either may be left out, as any value, where it is
// not taken).
template <class Lanes>
typename Lanes::Value Output(typename Lanes::Mask smooth, typename Lanes::Mask zero,
                             typename Lanes::Value l, typename Lanes::Value smoothed,
                             typename Lanes::Value plain) {
    return Lanes::Pick(smooth, smoothed, Lanes::Pick(zero, l, plain));
}

// Pair k of a stretch alone: only the candidates taken are computed where they are costly.
template <class X, bool Interleaved>
void InnerPair(const InnerStretch& in, int k, double* even, double* odd) {
    const PairChoice<OnePair> c = ChoosePair<OnePair>(in, k);
    const double l = in.low[k], h = in.high[k];
    double e, o;
    if constexpr (X::kCheapCandidates) {
        e = Output<OnePair>(c.smoothEven, c.zero, l, X::Smoothed(l, in.before[k]),
                            X::PlainSum(l, h));
        o = Output<OnePair>(c.smoothOdd, c.zero, l, X::Smoothed(l, in.after[k]),
                            X::PlainDifference(l, h));
    } else {
        const double evenTaken = c.smoothEven ? X::Smoothed(l, in.before[k]) : X::PlainSum(l, h);
        const double oddTaken =
            c.smoothOdd ? X::Smoothed(l, in.after[k]) : X::PlainDifference(l, h);
        e = Output<OnePair>(c.smoothEven, c.zero, l, evenTaken, evenTaken);
        o = Output<OnePair>(c.smoothOdd, c.zero, l, oddTaken, oddTaken);
    }
    (Interleaved ? even[2 * k] : even[k]) = e;
    (Interleaved ? even[2 * k + 1] : odd[k]) = o;
}

// With the extended-precision unit every candidate is cheap: they come a chunk at a time, then
// the rule and the choice run two pairs at once.
template <class X, bool Interleaved>
void InnerPairsAllCandidates(const InnerStretch& stretch, int n, double* even, double* odd) {
    const InnerStretch in = stretch; // a copy no store can change: the flags stay in registers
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
        const auto outputs = [&](auto lanes, int i) {
            using P = decltype(lanes);
            const int k = start + i;
            const PairChoice<P> c = ChoosePair<P>(in, k);
            const typename P::Value l = P::Load(in.low + k);
            const typename P::Value e =
                Output<P>(c.smoothEven, c.zero, l, P::Load(smoothEven + i), P::Load(plainEven + i));
            const typename P::Value o =
                Output<P>(c.smoothOdd, c.zero, l, P::Load(smoothOdd + i), P::Load(plainOdd + i));
            return std::pair{e, o};
        };
        int i = 0;
#if defined(__SSE2__)
        for (; i + 2 <= count; i += 2) {
            const auto [e, o] = outputs(TwoPairs{}, i);
            const int k = start + i;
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
            const auto [e, o] = outputs(OnePair{}, i);
            const int k = start + i;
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
void InnerPairsChosen(const InnerStretch& stretch, int n, double* even, double* odd) {
    const InnerStretch in = stretch; // as above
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
            const PairChoice<OnePair> c = ChoosePair<OnePair>(in, start + i);
            chooseEven[i] = c.smoothEven;
            chooseOdd[i] = c.smoothOdd;
            zeros[i] = c.zero;
            pairs[pairCount] = uint8_t(i);
            pairCount += !c.flat;
            flats[flatCount] = uint8_t(i);
            flatCount += c.flat & !c.zero & !(c.smoothEven & c.smoothOdd);
            evens[evenCount] = uint8_t(i);
            evenCount += c.smoothEven;
            odds[oddCount] = uint8_t(i);
            oddCount += c.smoothOdd;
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
            const int k = start + i;
            (Interleaved ? even[2 * k] : even[k]) =
                Output<OnePair>(chooseEven[i], zeros[i], low[i], smoothEven[i], plainEven[i]);
            (Interleaved ? even[2 * k + 1] : odd[k]) =
                Output<OnePair>(chooseOdd[i], zeros[i], low[i], smoothOdd[i], plainOdd[i]);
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
    InnerPairs<X, false>(StretchAt(low, high, stride, r, m), w, even, odd);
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
        InnerPair<X, true>(StretchAt(low + r, high + r, 1, r, m), 0, out + 2 * r, nullptr);
    }
    if (m < 5)
        return;
    InnerPairs<X, true>(StretchAt(low + 2, high + 2, 1, 2, m), m - 4, out + 4, nullptr);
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
