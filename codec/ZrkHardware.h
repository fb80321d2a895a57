// The x87 unit as the codec's arithmetic: the expressions as written, in long double, where that
// is the 64-bit-mantissa extended type.
#pragma once

#include "codec/ZrkBits.h"

#include <cfloat>
#include <cstdint>
#include <limits>

#if LDBL_MANT_DIG == 64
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
    // indefinite (INT64_MIN), which is 0 once cut to 32 bits. Spelled out: llrint's result is
    // implementation-defined out of range.
    static int32_t Quantized(double v, double scale) {
        const long double p = (long double)v * scale;
        if (!(p > -0x1p63L && p < 0x1p63L))
            return 0;
        return int32_t(uint32_t(uint64_t(__builtin_llrintl(p))));
    }
};
#endif
