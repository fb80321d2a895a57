// The portable arithmetic's shortcuts in double arithmetic: the expression's value to well within a
// double's unit from error-free sums and products, so that the double nearest it is the answer
// unless it lies near a midpoint, where the roundings to 64 bits can decide. They give that
// double or 0 (undecided); the caller then takes the integer path.
#pragma once

#include "codec/ZrkBits.h"

namespace zrkx {

// Error-free products in double arithmetic (no fused multiply-add in WebAssembly): a * b is
// p + e exactly, b split once into 26-bit halves. Exact while |a| is within 2^+-800.
struct Split {
    double high, low;
};
constexpr Split SplitOf(double b) {
    const double c = 134217729.0 * b;
    const double high = c - (c - b);
    return {high, b - high};
}
inline double TwoProduct(double a, double b, Split bs, double& e) {
    const double p = a * b;
    const Split as = SplitOf(a);
    e = ((as.high * bs.high - p) + as.high * bs.low + as.low * bs.high) + as.low * bs.low;
    return p;
}
constexpr Split kHalfRootSplit = SplitOf(kHalfRoot);
constexpr double kNearHigh = 0x1.999999999999ap-1; // 0.8L = kNearHigh + kNearLow
constexpr double kNearLow = -0x1.998p-55;
constexpr Split kNearHighSplit = SplitOf(kNearHigh);

// x (= sh + lo, lo far below sh) times kHalfRoot, rounded to double: r, decided when it lies
// within ulp(r) * (1/2 - 2^-marginBits) of x, more than the roundings to 64 bits the emulated
// expression makes and the errors here (below 2^-50 ulp(r)) can move it; else 0. r must be no
// power of two, so that the midpoints on both sides lie ulp(r) / 2 away.
inline double TimesHalfRootInDoubles(double sh, double lo, int marginBits) {
    double e;
    const double p = TwoProduct(sh, kHalfRoot, kHalfRootSplit, e);
    const double y = e + lo * kHalfRoot;
    const double r = p + y;
    const double res = y - (r - p); // p + y = r + res exactly
    const uint64_t ur = Bits(r);
    const uint64_t er = ExponentField(ur);
    // ulp(r) * (1/2 - 2^-marginBits): exponent er - 54, fraction 1 - 2^(2 - marginBits).
    const uint64_t limit = (er - 54) << 52 | (kHidden - (uint64_t{1} << (54 - marginBits)));
    const bool decided = (ur & kFraction) != 0 && er > 200 && (Bits(res) << 1 >> 1) < limit;
    return decided ? r : 0.0;
}

// l + h, exact in 64 bits (exponents at most 10 apart), is sh + sl; the one rounding to 64 bits
// of the product with k moves it by at most 2^-12 ulp(r): a margin of 2^-10.
inline double PlainSumInDoubles(double l, double h) {
    const double sh = l + h, bb = sh - l;
    const double sl = (l - (sh - bb)) + (h - bb);
    return TimesHalfRootInDoubles(sh, sl, 10);
}

// Same signs, no zeros: 0.8L * l + 0.2L * n within 2^-100 in doubles; the four roundings to 64
// bits of the expression move it by at most 2^-9 ulp(r): a margin of 2^-8.
inline double SmoothedInDoubles(double l, double n) {
    const double n4 = n * 0.25; // 0.2L is 0.8L / 4
    double e1, e2;
    const double p1 = TwoProduct(l, kNearHigh, kNearHighSplit, e1);
    const double p2 = TwoProduct(n4, kNearHigh, kNearHighSplit, e2);
    const double s = p1 + p2, bb = s - p1;
    const double se = (p1 - (s - bb)) + (p2 - bb);
    const double lo = se + ((e1 + e2) + (l * kNearLow + n4 * kNearLow));
    return TimesHalfRootInDoubles(s, lo, 8);
}

} // namespace zrkx
