// The codec's arithmetic emulated with integers (codec/ZrkWide.h), for targets without the x87
// unit. The common cases run on the bits without branches that depend on the values, after the
// shortcuts in doubles (codec/ZrkShortcuts.h); the rest (zeros where they matter, subnormal,
// infinite and NaN inputs, results outside the normal doubles, far apart magnitudes) take the
// general operations.
#pragma once

#include "codec/ZrkShortcuts.h"
#include "codec/ZrkWide.h"

#include <cstdint>

struct ZrkPortableArithmetic {
    static constexpr bool kCheapCandidates = false;

    using Wide = zrkx::Wide;
    static constexpr Wide kK = {0xB504F333F9DE6800u, -64, 0, zrkx::Kind::Finite};    // kHalfRoot
    static constexpr Wide kNear = {0xCCCCCCCCCCCCCCCDu, -64, 0, zrkx::Kind::Finite}; // 0.8L
    static constexpr Wide kFar = {0xCCCCCCCCCCCCCCCDu, -66, 0, zrkx::Kind::Finite};  // 0.2L

    // The plain rule through the general operations: every case, slowly.
    static double GeneralPlainSum(double l, double h) {
        return zrkx::ToDouble(zrkx::Mul(zrkx::Add(zrkx::Unpack(l), zrkx::Unpack(h)), kK));
    }

    // w (finite, not zero) times kHalfRoot, then to double: Mul without its checks.
    static double TimesHalfRoot(Wide w) {
        uint64_t hi, lo;
        zrkx::MultiplyWide(w.m, kK.m, hi, lo);
        w.e += kK.e + 64;
        w.m = zrkx::RoundTop(hi, lo, w.e);
        return zrkx::ToDouble(w);
    }

    static double PlainSum(double l, double h) {
        const uint64_t ul = zrkx::Bits(l), uh = zrkx::Bits(h);
        const uint32_t el = zrkx::ExponentField(ul), eh = zrkx::ExponentField(uh);
        const bool hZero = (uh << 1) == 0;
        if (el - 223u < 1600u && (hZero || (eh - 223u < 1600u && el - eh + 10u <= 20u))) {
            const double r = zrkx::PlainSumInDoubles(l, hZero ? 0.0 : h);
            if (r != 0)
                return r;
        }
        return PlainSumOnBits(l, h);
    }
    static double PlainDifference(double l, double h) { return PlainSum(l, -h); }

    // The rest of PlainSum, out of line so that the common case above inlines into the loops.
    [[gnu::noinline]] static double PlainSumOnBits(double l, double h) {
        using namespace zrkx;
        const uint64_t ul = Bits(l), uh = Bits(h);
        const uint32_t el = ExponentField(ul), eh = ExponentField(uh);
        const bool swap = eh > el;
        const uint64_t ua = swap ? uh : ul, ub = swap ? ul : uh;
        const int ea = int(swap ? eh : el), eb = int(swap ? el : eh);
        const bool bZero = (ub << 1) == 0;
        const int d = bZero ? 0 : ea - eb;
        // a normal; b normal and at most 10 binades below, or zero: the sum is exact in 64 bits.
        if (uint32_t(ea - 1) >= 2046u || (!bZero && (eb == 0 || d > 10))) {
            if (((ul | uh) << 1) == 0) // zeros: -0 only from -0 + -0
                return FromBits(ul & uh);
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
        const int shift = LeadingZeros(sum);
        return TimesHalfRoot(
            {sum << shift, ea - d - shift - 1075, uint32_t((ua >> 63) ^ flip), Kind::Finite});
    }

    // The smoothing through the general path in two steps: Weighed(v) is 0.8L * v rounded to
    // 64 bits (0.2L * v is a quarter of it, exactly); SmoothedFrom(near, far) is
    // (near + far / 4) rounded to 64 bits, times kHalfRoot.
    using Weight = Wide;
    static Weight Weighed(double v) {
        const uint64_t u = zrkx::Bits(v);
        const int e = int(zrkx::ExponentField(u));
        if (uint32_t(e - 1) >= 2046u)
            return zrkx::Mul(kNear, zrkx::Unpack(v));
        uint64_t hi, lo;
        zrkx::MultiplyWide(kNear.m, ((u & zrkx::kFraction) | zrkx::kHidden) << 11, hi, lo);
        int32_t exponent = e - 1086;
        const uint64_t m = zrkx::RoundTop(hi, lo, exponent);
        return {m, exponent, uint32_t(u >> 63), zrkx::Kind::Finite};
    }

    static double SmoothedFrom(const Weight& near, Weight far) {
        far.e -= 2;
        const Wide sum = zrkx::Add(near, far);
        if (sum.kind != zrkx::Kind::Finite || sum.m == 0)
            return zrkx::ToDouble(zrkx::Mul(sum, kK));
        return TimesHalfRoot(sum);
    }

    // 0.8L * l + 0.2L * n, each product and the sum rounded to 64 bits, then times kHalfRoot.
    static double Smoothed(double l, double n) {
        const uint64_t ul = zrkx::Bits(l), un = zrkx::Bits(n);
        const uint32_t el = zrkx::ExponentField(ul), en = zrkx::ExponentField(un);
        if (el - 223u < 1600u && en - 223u < 1600u && ((ul ^ un) >> 63) == 0) {
            const double r = zrkx::SmoothedInDoubles(l, n);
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
        return zrkx::ToDouble(zrkx::Mul(zrkx::Unpack(double(q)), zrkx::Unpack(f)));
    }
    static double Ratio(int32_t n, double d) {
        return zrkx::ToDouble(zrkx::Div(zrkx::Unpack(double(n)), zrkx::Unpack(d)));
    }
    static int32_t Quantized(double v, double scale) {
        return int32_t(uint32_t(
            uint64_t(zrkx::RoundToInteger(zrkx::Mul(zrkx::Unpack(v), zrkx::Unpack(scale))))));
    }
};
