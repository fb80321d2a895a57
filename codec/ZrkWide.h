// A software 64-bit-mantissa extended type with integers only, for targets without the x87 unit:
// the operations the codec needs (sum, product, quotient), each rounded to 64 bits, nearest even,
// then to a double or an integer.
//
// Intermediates never leave the extended exponent range (inputs are doubles, at most four
// operations are chained), so extended subnormals and overflow need no emulation; the final
// rounding to double handles subnormal and infinite results. NaN payloads and signs are not
// matched: no pixel or stored value depends on them.
#pragma once

#include "codec/ZrkBits.h"

#include <cstdint>
#include <limits>

namespace zrkx {

enum class Kind : uint32_t { Finite, Infinite, NaN };

// (-1)^sign * m * 2^e with bit 63 of m set, m = 0 for zero; m and e mean nothing unless Finite.
struct Wide {
    uint64_t m;
    int32_t e;
    uint32_t sign;
    Kind kind;
};

inline Wide Unpack(double d) {
    const uint64_t b = Bits(d);
    const uint32_t sign = uint32_t(b >> 63);
    const int exponent = int(ExponentField(b));
    const uint64_t fraction = b & kFraction;
    if (exponent == 0x7ff)
        return {0, 0, sign, fraction ? Kind::NaN : Kind::Infinite};
    if (exponent != 0)
        return {(fraction | kHidden) << 11, exponent - 1086, sign, Kind::Finite};
    if (fraction == 0)
        return {0, 0, sign, Kind::Finite};
    const int shift = LeadingZeros(fraction);
    return {fraction << shift, -1074 - shift, sign, Kind::Finite};
}

// hi:lo = a * b, as four 32 x 32 products: no 64 x 64 -> 128 multiply on every target.
inline void MultiplyWide(uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) {
    const uint64_t a1 = a >> 32, a0 = uint32_t(a), b1 = b >> 32, b0 = uint32_t(b);
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
    lo = (middle << 32) | uint32_t(p00);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// hi:lo with bit 127 or 126 set, rounded to 64 bits: r * 2^64 * 2^(change of exponent), -1 when
// bit 127 was clear, +1 for a carry out. Without branches, for the fast paths.
inline uint64_t RoundTop(uint64_t hi, uint64_t lo, int32_t& exponent) {
    const uint64_t low = hi >> 63 ^ 1;
    hi = low ? hi << 1 | lo >> 63 : hi;
    lo <<= low;
    uint64_t r = hi + RoundsUp(hi, lo, kHalf);
    const uint64_t carry = r == 0;
    r |= carry << 63;
    exponent += int32_t(carry) - int32_t(low);
    return r;
}

// hi:lo * 2^e (not zero), normalised and rounded to 64 bits.
inline Wide Round(uint64_t hi, uint64_t lo, int32_t e, uint32_t sign) {
    const int shift = hi ? LeadingZeros(hi) : 64 + LeadingZeros(lo);
    if (shift >= 64) {
        hi = lo << (shift - 64);
        lo = 0;
    } else if (shift > 0) {
        hi = hi << shift | lo >> (64 - shift);
        lo <<= shift;
    }
    e += 64 - shift;
    const uint64_t m = RoundTop(hi, lo, e);
    return {m, e, sign, Kind::Finite};
}

inline bool IsZero(const Wide& a) {
    return a.kind == Kind::Finite && a.m == 0;
}

inline Wide Mul(const Wide& a, const Wide& b) {
    const uint32_t sign = a.sign ^ b.sign;
    if (a.kind != Kind::Finite || b.kind != Kind::Finite) {
        const bool nan = a.kind == Kind::NaN || b.kind == Kind::NaN || IsZero(a) || IsZero(b);
        return {0, 0, sign, nan ? Kind::NaN : Kind::Infinite};
    }
    if (a.m == 0 || b.m == 0)
        return {0, 0, sign, Kind::Finite};
    uint64_t hi, lo;
    MultiplyWide(a.m, b.m, hi, lo);
    return Round(hi, lo, a.e + b.e, sign);
}

inline Wide Add(Wide a, Wide b) {
    if (a.kind != Kind::Finite || b.kind != Kind::Finite) {
        if (a.kind == Kind::NaN || b.kind == Kind::NaN ||
            (a.kind == Kind::Infinite && b.kind == Kind::Infinite && a.sign != b.sign))
            return {0, 0, 0, Kind::NaN};
        return a.kind != Kind::Finite ? a : b;
    }
    if (b.m == 0)
        return a.m == 0 ? Wide{0, 0, a.sign & b.sign, Kind::Finite} : a;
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
            return {0, 0, 0, Kind::Finite};
    }
    return Round(hi, lo, a.e - 63, a.sign);
}

inline Wide Div(const Wide& a, const Wide& b) {
    const uint32_t sign = a.sign ^ b.sign;
    if (a.kind != Kind::Finite || b.kind != Kind::Finite) {
        if (a.kind == Kind::NaN || b.kind == Kind::NaN || a.kind == b.kind)
            return {0, 0, sign, Kind::NaN};
        return {0, 0, sign, a.kind == Kind::Infinite ? Kind::Infinite : Kind::Finite};
    }
    if (b.m == 0)
        return {0, 0, sign, a.m == 0 ? Kind::NaN : Kind::Infinite};
    if (a.m == 0)
        return {0, 0, sign, Kind::Finite};
    // The quotient of a.m * 2^shift lies in [2^63, 2^64). Long division a bit at a step: only the
    // scales are divided, a few per picture.
    const int shift = a.m >= b.m ? 63 : 64;
    uint64_t r = shift == 64 ? a.m : a.m >> 1, next = shift == 64 ? 0 : a.m << 63;
    uint64_t q = 0;
    for (int i = 0; i < 64; ++i) {
        const uint64_t top = r >> 63; // the shifted remainder has 65 bits
        r = r << 1 | next >> 63;
        next <<= 1;
        const uint64_t fits = top | uint64_t(r >= b.m);
        r -= b.m & (0 - fits);
        q = q << 1 | fits;
    }
    // The remainder as the next bit and a sticky one below it, for the one rounding.
    const uint64_t guard = r >= b.m - r, sticky = r != b.m - r;
    return Round(q, guard << 63 | sticky, a.e - b.e - shift - 64, sign);
}

inline double ToDouble(const Wide& a) {
    const uint64_t sign = uint64_t(a.sign) << 63;
    if (a.kind != Kind::Finite)
        return FromBits(sign | (a.kind == Kind::Infinite ? kInfinityBits : kNaNBits));
    if (a.m == 0)
        return FromBits(sign);
    const int biased = a.e + 63 + 1023;
    if (biased >= 0x7ff)
        return FromBits(sign | kInfinityBits);
    // A carry out of the rounded mantissa moves into the exponent, up to infinity.
    if (biased >= 1)
        return FromBits(sign | ((uint64_t(biased - 1) << 52) + ShiftRightRounded(a.m, 11)));
    // Subnormal: one rounding straight to the grid of 2^-1074; a carry into bit 52 is the
    // smallest normal.
    const int drop = 12 - biased;
    return FromBits(drop > 64 ? sign : sign | ShiftRightRounded(a.m, drop));
}

// x87 FIST: nearest even; NaN, infinities and anything outside int64 give INT64_MIN.
inline int64_t RoundToInteger(const Wide& a) {
    constexpr int64_t kIndefinite = std::numeric_limits<int64_t>::min();
    if (a.kind != Kind::Finite)
        return kIndefinite;
    if (a.m == 0 || a.e < -64)
        return 0;
    if (a.e >= 0)
        return kIndefinite;
    const uint64_t m = ShiftRightRounded(a.m, -a.e);
    if (m >> 63)
        return kIndefinite;
    return a.sign ? -int64_t(m) : int64_t(m);
}

} // namespace zrkx
