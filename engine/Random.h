// The program's single pseudo-random generator. Never seeded, so every run draws the same
// sequence; callers rely on the order of their draws, not on particular values.
#pragma once

#include <cstdint>

// Uniform integer 0 <= r < n; 0 for n <= 0.
int32_t RandomInt(int32_t n);
// Uniform real in [0, 1).
double RandomReal();

// Puts the generator back to its start-of-program state (tests and capture runs only).
void ResetRandom();
