// The program's single pseudo-random generator. Never seeded, so every run draws the same
// sequence; callers rely on the order of their draws, not on particular values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Uniform integer 0 <= r < n; 0 for n <= 0.
int32_t RandomInt(int32_t n);
// Uniform real in [0, 1).
double RandomReal();

// Puts the generator back to its start-of-program state (tests and capture runs only).
void ResetRandom();

// Test seam: the next RandomInt calls return these values in turn (each is checked against its
// n: a value outside 0..n-1 aborts), then the generator goes on where it was. So a test can give
// a scene draws it chose and check the results it worked out by hand.
void ScriptRandom(std::vector<int32_t> values);
// Draws of the script not yet taken.
size_t ScriptedRandomLeft();
