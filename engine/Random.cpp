#include "engine/Random.h"

namespace {

// xorshift64*: small, fast, good enough for effect placement.
constexpr uint64_t startState = 0x9E3779B97F4A7C15ull;
uint64_t state = startState;

uint32_t Next32() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

} // namespace

int32_t RandomInt(int32_t n) {
    if (n <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(Next32()) * static_cast<uint64_t>(n)) >> 32);
}

double RandomReal() {
    return Next32() / 4294967296.0;
}

void ResetRandom() {
    state = startState;
}
