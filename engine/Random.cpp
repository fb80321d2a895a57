/*
 * Draws numbers from one shared 64-bit state; integers come from the script first while it lasts,
 * reals always from the generator.
 */
#include "engine/Random.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// xorshift64*: small, fast, good enough for effect placement.
constexpr uint64_t startState = 0x9E3779B97F4A7C15ull;
uint64_t state = startState;
std::vector<int32_t> script;
size_t scriptNext = 0;

uint32_t Next32() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

} // namespace

int32_t RandomInt(int32_t n) {
    if (scriptNext < script.size()) {
        const int32_t value = script[scriptNext++];
        // For n <= 0 only a scripted 0 passes.
        if (value < 0 || value >= std::max(n, 1))
            std::abort();
        return value;
    }
    if (n <= 0)
        return 0;
    // The high half of the product scales the draw to below n: 0x80000000 with n = 10 gives 5.
    return static_cast<int32_t>((static_cast<uint64_t>(Next32()) * static_cast<uint64_t>(n)) >> 32);
}

double RandomReal() {
    return Next32() / 4294967296.0;
}

void ResetRandom() {
    state = startState;
    script.clear();
    scriptNext = 0;
}

void ScriptRandom(std::vector<int32_t> values) {
    script = std::move(values);
    scriptNext = 0;
}

size_t ScriptedRandomLeft() {
    return script.size() - scriptNext;
}
