// The codec's arithmetic: every stored value is one expression whose operations round to a
// 64-bit mantissa, nearest even, then is rounded to double once. Two backends give the same
// bits: the hardware one uses long double where that is the x87 extended type; the portable one
// emulates exactly the operations the codec needs with integers, for targets without it
// (WebAssembly, ARM) or when OSTREL_CODEC_PORTABLE asks for it.
//
// Intermediates never leave the extended exponent range (inputs are doubles, at most four
// operations are chained), so extended subnormals and overflow need no emulation; the final
// rounding to double handles subnormal and infinite results. NaN payloads and signs are not
// matched: no pixel or stored value depends on them.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if !defined(OSTREL_CODEC_PORTABLE)
#if LDBL_MANT_DIG == 64
#define OSTREL_CODEC_PORTABLE 0
#else
#define OSTREL_CODEC_PORTABLE 1
#endif
#endif

namespace zrkx {

inline uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
inline double FromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

constexpr double kHalfRoot = 0.7071067811865476; // the double nearest 1/sqrt(2)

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

} // namespace zrkx

#if LDBL_MANT_DIG == 64
// The x87 unit: the operations as written, in long double.
struct ZrkHardwareArithmetic {
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "the hardware backend needs a 64-bit-mantissa long double");
    static constexpr bool kCheapCandidates = true;
    static constexpr long double kK = zrkx::kHalfRoot;

    static double PlainSum(double l, double h) { return double(((long double)l + h) * kK); }
    static double PlainDifference(double l, double h) { return double(((long double)l - h) * kK); }
    static double Smoothed(double l, double n) { return double((0.8L * l + 0.2L * n) * kK); }
    // q * f, as dequantisation does it.
    static double Scaled(int32_t q, double f) { return double((long double)q * f); }
    // n / d, as the scales and their reciprocals are made.
    static double Ratio(int32_t n, double d) { return double((long double)n / d); }
    // v * scale rounded to an integer, ties to even; out of range and NaN give the integer
    // indefinite (INT64_MIN), which is 0 once cut to 32 bits.
    static int32_t Quantized(double v, double scale);
};
#endif

// Integers only. A value is (-1)^sign * m * 2^e with bit 63 of m set, m = 0 for zero.
struct ZrkPortableArithmetic {
    static constexpr bool kCheapCandidates = false;

    struct Wide {
        uint64_t m;
        int32_t e;
        uint32_t sign;
        uint32_t special; // 0 finite, 1 infinite, 2 NaN
    };

    static Wide Unpack(double d) {
        const uint64_t b = zrkx::Bits(d);
        const uint32_t sign = uint32_t(b >> 63);
        const int exponent = int((b >> 52) & 0x7ff);
        const uint64_t fraction = b & ((uint64_t{1} << 52) - 1);
        if (exponent == 0x7ff)
            return {0, 0, sign, fraction ? 2u : 1u};
        if (exponent != 0)
            return {(fraction | uint64_t{1} << 52) << 11, exponent - 1086, sign, 0};
        if (fraction == 0)
            return {0, 0, sign, 0};
        const int shift = __builtin_clzll(fraction);
        return {fraction << shift, -1074 - shift, sign, 0};
    }

    // 128 bits hi:lo times 2^e (not zero), rounded to 64 bits, nearest even.
    static Wide Round(uint64_t hi, uint64_t lo, int32_t e, uint32_t sign) {
        int shift = hi ? __builtin_clzll(hi) : 64 + __builtin_clzll(lo);
        if (shift >= 64) {
            hi = lo << (shift - 64);
            lo = 0;
        } else if (shift > 0) {
            hi = hi << shift | lo >> (64 - shift);
            lo <<= shift;
        }
        e += 64 - shift;
        const uint64_t half = uint64_t{1} << 63;
        if (lo > half || (lo == half && (hi & 1))) {
            if (++hi == 0) {
                hi = half;
                ++e;
            }
        }
        return {hi, e, sign, 0};
    }

    static void Multiply(uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
        const unsigned __int128 p = (unsigned __int128)a * b;
        hi = uint64_t(p >> 64);
        lo = uint64_t(p);
#else
        // WebAssembly has no 64 x 64 -> 128 multiply: four 32 x 32 ones.
        const uint64_t a1 = a >> 32, a0 = uint32_t(a), b1 = b >> 32, b0 = uint32_t(b);
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
        lo = (middle << 32) | uint32_t(p00);
        hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
    }

    static Wide Mul(const Wide& a, const Wide& b) {
        const uint32_t sign = a.sign ^ b.sign;
        if (a.special | b.special) {
            const bool nan = a.special == 2 || b.special == 2 || (a.special == 0 && a.m == 0) ||
                             (b.special == 0 && b.m == 0);
            return {0, 0, sign, nan ? 2u : 1u};
        }
        if (a.m == 0 || b.m == 0)
            return {0, 0, sign, 0};
        uint64_t hi, lo;
        Multiply(a.m, b.m, hi, lo);
        return Round(hi, lo, a.e + b.e, sign);
    }

    static Wide Add(Wide a, Wide b) {
        if (a.special | b.special) {
            if (a.special == 2 || b.special == 2 || (a.special & b.special & (a.sign != b.sign)))
                return {0, 0, 0, 2};
            return a.special ? a : b;
        }
        if (b.m == 0)
            return a.m == 0 ? Wide{0, 0, a.sign & b.sign, 0} : a;
        if (a.m == 0)
            return b;
        if (a.e < b.e || (a.e == b.e && a.m < b.m)) {
            const Wide t = a;
            a = b;
            b = t;
        }
        // Both halved first so that a carry fits; b's bits shifted out leave a sticky bit.
        const uint32_t d = uint32_t(a.e - b.e) + 1;
        const uint64_t ahi = a.m >> 1, alo = a.m << 63;
        uint64_t bhi, blo;
        if (d < 64) {
            bhi = b.m >> d;
            blo = b.m << (64 - d);
        } else if (d < 128) {
            bhi = 0;
            blo = b.m >> (d - 64);
            if (d > 64)
                blo |= uint64_t(b.m << (128 - d) != 0);
        } else {
            bhi = 0;
            blo = 1;
        }
        uint64_t hi, lo;
        if (a.sign == b.sign) {
            lo = alo + blo;
            hi = ahi + bhi + (lo < alo);
        } else {
            lo = alo - blo;
            hi = ahi - bhi - (alo < blo);
            if ((hi | lo) == 0)
                return {0, 0, 0, 0};
        }
        return Round(hi, lo, a.e - 63, a.sign);
    }

    static Wide Div(const Wide& a, const Wide& b) {
        const uint32_t sign = a.sign ^ b.sign;
        if (a.special | b.special) {
            if (a.special == 2 || b.special == 2 || (a.special & b.special))
                return {0, 0, sign, 2};
            return a.special ? Wide{0, 0, sign, 1} : Wide{0, 0, sign, 0};
        }
        if (b.m == 0)
            return {0, 0, sign, a.m == 0 ? 2u : 1u};
        if (a.m == 0)
            return {0, 0, sign, 0};
        const int shift = a.m >= b.m ? 63 : 64;
        const unsigned __int128 n = (unsigned __int128)a.m << shift;
        uint64_t q = uint64_t(n / b.m);
        const uint64_t r = uint64_t(n % b.m);
        int32_t e = a.e - b.e - shift;
        if (r > b.m - r || (r == b.m - r && (q & 1))) {
            if (++q == 0) {
                q = uint64_t{1} << 63;
                ++e;
            }
        }
        return {q, e, sign, 0};
    }

    static double ToDouble(const Wide& a) {
        const uint64_t sign = uint64_t(a.sign) << 63;
        if (a.special)
            return zrkx::FromBits(sign |
                                  (a.special == 1 ? 0x7ff0000000000000u : 0x7ff8000000000000u));
        if (a.m == 0)
            return zrkx::FromBits(sign);
        int biased = a.e + 63 + 1023;
        if (biased >= 1) {
            uint64_t m = a.m >> 11;
            const uint64_t rest = a.m & 0x7ff;
            m += rest > 0x400 || (rest == 0x400 && (m & 1));
            if (m >> 53) {
                m >>= 1;
                ++biased;
            }
            if (biased >= 0x7ff)
                return zrkx::FromBits(sign | 0x7ff0000000000000u);
            return zrkx::FromBits(sign | uint64_t(biased) << 52 | (m & ((uint64_t{1} << 52) - 1)));
        }
        // Subnormal: one rounding straight to the grid of 2^-1074.
        const int drop = 12 - biased;
        if (drop > 64)
            return zrkx::FromBits(sign);
        uint64_t m = drop == 64 ? 0 : a.m >> drop;
        const uint64_t rest = drop == 64 ? a.m : a.m & ((uint64_t{1} << drop) - 1);
        const uint64_t half = uint64_t{1} << (drop - 1);
        m += rest > half || (rest == half && (m & 1));
        return zrkx::FromBits(sign | m); // a carry into bit 52 is the smallest normal
    }

    // x87 FIST: nearest even; NaN, infinities and anything outside int64 give INT64_MIN.
    static int64_t RoundToInteger(const Wide& a) {
        constexpr int64_t kIndefinite = std::numeric_limits<int64_t>::min();
        if (a.special)
            return kIndefinite;
        if (a.m == 0 || a.e < -64)
            return 0;
        if (a.e >= 0)
            return kIndefinite;
        const int drop = -a.e;
        uint64_t m = drop == 64 ? 0 : a.m >> drop;
        const uint64_t rest = drop == 64 ? a.m : a.m & ((uint64_t{1} << drop) - 1);
        const uint64_t half = uint64_t{1} << (drop - 1);
        m += rest > half || (rest == half && (m & 1));
        if (m >> 63)
            return kIndefinite;
        return a.sign ? -int64_t(m) : int64_t(m);
    }

    static constexpr Wide kK = {0xB504F333F9DE6800u, -64, 0, 0};    // kHalfRoot, exactly
    static constexpr Wide kNear = {0xCCCCCCCCCCCCCCCDu, -64, 0, 0}; // 0.8L
    static constexpr Wide kFar = {0xCCCCCCCCCCCCCCCDu, -66, 0, 0};  // 0.2L

    // The plain rule through the general operations: every case, slowly.
    static double GeneralPlainSum(double l, double h) {
        return ToDouble(Mul(Add(Unpack(l), Unpack(h)), kK));
    }

    // The common cases straight on the bits, without branches that depend on the values; the
    // rest (zeros where they matter, subnormal, infinite and NaN inputs, results outside the
    // normal doubles, far apart magnitudes) take the general operations.
    static constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
    static constexpr uint64_t kHidden = uint64_t{1} << 52;
    static constexpr uint64_t kHalf = uint64_t{1} << 63;

    // 128 bits hi:lo with bit 127 or 126 set, rounded to 64 bits, nearest even. The value is
    // r * 2^64 * 2^(change of exponent): -1 when bit 127 was clear, +1 for a carry out.
    static uint64_t RoundTop(uint64_t hi, uint64_t lo, int& exponent) {
        const uint64_t low = hi >> 63 ^ 1;
        hi = low ? hi << 1 | lo >> 63 : hi;
        lo <<= low;
        uint64_t r = hi + ((lo > kHalf) | ((lo == kHalf) & hi));
        const uint64_t carry = r == 0;
        r |= carry << 63;
        exponent += int(carry) - int(low);
        return r;
    }

    // m * 2^(base - 1075) (bit 63 of m set) times kHalfRoot, rounded to 64 bits, then to double.
    static double TimesHalfRoot(uint64_t m, int base, uint64_t sign) {
        uint64_t hi, lo;
        Multiply(m, kK.m, hi, lo);
        int exponent = base;
        const uint64_t r = RoundTop(hi, lo, exponent); // r * 2^(exponent - 1075)
        uint64_t q = r >> 11;
        const uint64_t rest = r & 0x7ff;
        q += (rest > 0x400) | ((rest == 0x400) & q);
        const int biased = exponent + 11;
        if (uint32_t(biased - 1) >= 2046u) // subnormal or infinite: one rounding from r
            return ToDouble({r, exponent - 1075, uint32_t(sign), 0});
        // q = 2^53 after rounding up carries into the exponent, to infinity if need be.
        return zrkx::FromBits(sign << 63 | ((uint64_t(biased - 1) << 52) + q));
    }

    // x (= sh + lo, lo far below sh) times kHalfRoot, rounded to double: r, decided when it
    // lies within ulp(r) * (1/2 - 2^-marginBits) of x, more than the roundings to 64 bits the
    // emulated expression makes and the errors here (below 2^-50 ulp(r)) can move it; else 0.
    // r must be no power of two, so that the midpoints on both sides lie ulp(r) / 2 away.
    static double TimesHalfRootInDoubles(double sh, double lo, int marginBits) {
        double e;
        const double p = zrkx::TwoProduct(sh, zrkx::kHalfRoot, zrkx::kHalfRootSplit, e);
        const double y = e + lo * zrkx::kHalfRoot;
        const double r = p + y;
        const double res = y - (r - p); // p + y = r + res exactly
        const uint64_t ur = zrkx::Bits(r);
        const uint64_t er = ur >> 52 & 0x7ff;
        // ulp(r) * (1/2 - 2^-marginBits): exponent er - 54, fraction 1 - 2^(2 - marginBits).
        const uint64_t limit = (er - 54) << 52 | (kHidden - (uint64_t{1} << (54 - marginBits)));
        const bool decided =
            (ur & kFraction) != 0 && er > 200 && (zrkx::Bits(res) << 1 >> 1) < limit;
        return decided ? r : 0.0;
    }

    // l + h, exact in 64 bits (exponents at most 10 apart), is sh + sl; the one rounding to 64
    // bits of the product with k moves it by at most 2^-12 ulp(r): a margin of 2^-10.
    static double PlainSumInDoubles(double l, double h) {
        const double sh = l + h, bb = sh - l;
        const double sl = (l - (sh - bb)) + (h - bb);
        return TimesHalfRootInDoubles(sh, sl, 10);
    }

    // Same signs, no zeros: 0.8L * l + 0.2L * n within 2^-100 in doubles; the four roundings to
    // 64 bits of the expression move it by at most 2^-9 ulp(r): a margin of 2^-8.
    static double SmoothedInDoubles(double l, double n) {
        const double n4 = n * 0.25; // 0.2L is 0.8L / 4
        double e1, e2;
        const double p1 = zrkx::TwoProduct(l, zrkx::kNearHigh, zrkx::kNearHighSplit, e1);
        const double p2 = zrkx::TwoProduct(n4, zrkx::kNearHigh, zrkx::kNearHighSplit, e2);
        const double s = p1 + p2, bb = s - p1;
        const double se = (p1 - (s - bb)) + (p2 - bb);
        const double lo = se + ((e1 + e2) + (l * zrkx::kNearLow + n4 * zrkx::kNearLow));
        return TimesHalfRootInDoubles(s, lo, 8);
    }

    static double PlainSum(double l, double h) {
        const uint64_t ul = zrkx::Bits(l), uh = zrkx::Bits(h);
        {
            const uint32_t el = uint32_t(ul >> 52 & 0x7ff), eh = uint32_t(uh >> 52 & 0x7ff);
            const bool hZero = (uh << 1) == 0;
            if (el - 223u < 1600u && (hZero || (eh - 223u < 1600u && el - eh + 10u <= 20u))) {
                const double r = PlainSumInDoubles(l, hZero ? 0.0 : h);
                if (r != 0)
                    return r;
            }
        }
        const int el = int(ul >> 52 & 0x7ff), eh = int(uh >> 52 & 0x7ff);
        const bool swap = eh > el;
        const uint64_t ua = swap ? uh : ul, ub = swap ? ul : uh;
        const int ea = swap ? eh : el, eb = swap ? el : eh;
        const bool bZero = (ub << 1) == 0;
        const int d = bZero ? 0 : ea - eb;
        // a normal; b normal and at most 10 binades below, or zero: the sum is exact in 64 bits.
        if (uint32_t(ea - 1) >= 2046u || (!bZero && (eb == 0 || d > 10))) {
            if (((ul | uh) << 1) == 0) // zeros: -0 only from -0 + -0
                return zrkx::FromBits(ul & uh);
            return GeneralPlainSum(l, h);
        }
        const uint64_t ma = (ua & kFraction) | kHidden;
        const uint64_t mb = (ub & kFraction) | uint64_t(!bZero) << 52;
        const uint64_t subtract = (ua ^ ub) >> 63;
        uint64_t sum = (ma << d) + ((mb ^ (0 - subtract)) + subtract);
        const uint64_t flip = subtract & sum >> 63; // a negative difference
        sum = (sum ^ (0 - flip)) + flip;
        if (sum == 0)
            return 0.0; // x + (-x) is +0
        const int shift = __builtin_clzll(sum);
        return TimesHalfRoot(sum << shift, ea - d - shift, (ua >> 63) ^ flip);
    }
    static double PlainDifference(double l, double h) {
        return PlainSum(l, -h);
    }

    // The smoothing through the general path in two steps: Weighed(v) is 0.8L * v rounded to
    // 64 bits (0.2L * v is a quarter of it, exactly); SmoothedFrom(near, far) is
    // (near + far / 4) rounded to 64 bits, times kHalfRoot.
    using Weight = Wide;
    static Weight Weighed(double v) {
        const uint64_t u = zrkx::Bits(v);
        const int e = int(u >> 52 & 0x7ff);
        if (uint32_t(e - 1) >= 2046u)
            return Mul(kNear, Unpack(v));
        uint64_t hi, lo;
        Multiply(kNear.m, ((u & kFraction) | kHidden) << 11, hi, lo);
        int exponent = e - 1086;
        const uint64_t m = RoundTop(hi, lo, exponent);
        return {m, exponent, uint32_t(u >> 63), 0};
    }

    static double SmoothedFrom(const Weight& near, Weight far) {
        far.e -= 2;
        if (near.special | far.special | ((near.m == 0) & (far.m == 0)))
            return ToDouble(Mul(Add(near, far), kK));
        if ((near.m == 0) | (far.m == 0)) { // the other product is the sum
            const Wide& w = near.m == 0 ? far : near;
            return TimesHalfRoot(w.m, w.e + 1075, w.sign);
        }
        const bool swap = far.e > near.e || (far.e == near.e && far.m > near.m);
        const Wide& a = swap ? far : near;
        const Wide& b = swap ? near : far;
        const int d = a.e - b.e;
        if (d > 62)
            return ToDouble(Mul(Add(near, far), kK));
        // Both as 128 bits below bit 127, so that the sum cannot carry out: a.m * 2^63 and
        // b.m * 2^(63 - d), times 2^(a.e - 63).
        const uint64_t ahi = a.m >> 1, alo = a.m << 63;
        const uint64_t bhi = b.m >> (d + 1), blo = b.m << (63 - d);
        uint64_t sumHi, sumLo;
        if (a.sign == b.sign) {
            sumLo = alo + blo;
            sumHi = ahi + bhi + (sumLo < alo);
        } else {
            sumLo = alo - blo;
            sumHi = ahi - bhi - (alo < blo);
        }
        int shift;
        if (sumHi != 0) {
            shift = __builtin_clzll(sumHi);
        } else {
            if (sumLo == 0)
                return 0.0; // x + (-x) is +0
            shift = 64 + __builtin_clzll(sumLo);
        }
        if (shift >= 64) {
            sumHi = sumLo << (shift - 64);
            sumLo = 0;
        } else if (shift > 0) {
            sumHi = sumHi << shift | sumLo >> (64 - shift);
            sumLo <<= shift;
        }
        int base = a.e + 1076 - shift; // the sum is sumHi:sumLo * 2^(base - 1139), bit 127 set
        const uint64_t m = RoundTop(sumHi, sumLo, base);
        return TimesHalfRoot(m, base, a.sign);
    }

    // 0.8L * l + 0.2L * n, each product and the sum rounded to 64 bits, then times kHalfRoot.
    static double Smoothed(double l, double n) {
        const uint64_t ul = zrkx::Bits(l), un = zrkx::Bits(n);
        const uint32_t el = uint32_t(ul >> 52 & 0x7ff), en = uint32_t(un >> 52 & 0x7ff);
        if (el - 223u < 1600u && en - 223u < 1600u && ((ul ^ un) >> 63) == 0) {
            const double r = SmoothedInDoubles(l, n);
            if (r != 0)
                return r;
        }
        return SmoothedFrom(Weighed(l), Weighed(n));
    }

    static double Scaled(int32_t q, double f) {
        // q * f is exact in 64 bits when q has at most 11 bits: the one rounding is the double
        // product's.
        if (q >= -2048 && q <= 2048)
            return double(q) * f;
        return ToDouble(Mul(Unpack(double(q)), Unpack(f)));
    }
    static double Ratio(int32_t n, double d) {
        return ToDouble(Div(Unpack(double(n)), Unpack(d)));
    }
    static int32_t Quantized(double v, double scale) {
        return int32_t(uint32_t(uint64_t(RoundToInteger(Mul(Unpack(v), Unpack(scale))))));
    }
};

#if LDBL_MANT_DIG == 64
inline int32_t ZrkHardwareArithmetic::Quantized(double v, double scale) {
    // FIST's result, spelled out: llrint's is implementation-defined out of range.
    const long double p = (long double)v * scale;
    if (!(p > -0x1p63L && p < 0x1p63L))
        return 0;
    return int32_t(uint32_t(uint64_t(__builtin_llrintl(p))));
}
#endif

#if OSTREL_CODEC_PORTABLE
using ZrkArithmetic = ZrkPortableArithmetic;
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "the codec needs a 64-bit-mantissa long double or OSTREL_CODEC_PORTABLE");
using ZrkArithmetic = ZrkHardwareArithmetic;
#endif
