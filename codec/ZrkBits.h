// Bit-level helpers the codec's portable arithmetic shares: a double's bits, and the one rounding
// rule (nearest, ties to even) every narrowing of a mantissa goes through.
#pragma once

#include <cstdint>
#include <cstring>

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

constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
constexpr uint64_t kHidden = uint64_t{1} << 52;
constexpr uint64_t kHalf = uint64_t{1} << 63;
constexpr uint64_t kInfinityBits = 0x7ff0000000000000u;
constexpr uint64_t kNaNBits = 0x7ff8000000000000u;

// Of a double's bits, the biased exponent.
inline uint32_t ExponentField(uint64_t b) {
    return uint32_t(b >> 52 & 0x7ff);
}

inline int LeadingZeros(uint64_t nonZero) {
    return __builtin_clzll(nonZero);
}

// 1 when kept, followed by the dropped bits rest, rounds up: rest above half, or at half with kept
// odd. Without branches: the rest follows no pattern.
inline uint64_t RoundsUp(uint64_t kept, uint64_t rest, uint64_t half) {
    return uint64_t(rest > half) | (uint64_t(rest == half) & kept & 1);
}

// m >> drop (1 <= drop <= 64), rounded.
inline uint64_t ShiftRightRounded(uint64_t m, int drop) {
    const uint64_t kept = drop == 64 ? 0 : m >> drop;
    const uint64_t rest = drop == 64 ? m : m & ((uint64_t{1} << drop) - 1);
    return kept + RoundsUp(kept, rest, uint64_t{1} << (drop - 1));
}

} // namespace zrkx
