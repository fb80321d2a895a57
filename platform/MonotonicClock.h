// The one monotonic clock: the silent clock, the outputs' buffer timing, the stall watch and
// the clock trace all read it. steady_clock is CLOCK_MONOTONIC on Linux, the clock the sound
// server and the tests stamp with.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline int64_t MonotonicUs() {
    return MonotonicNs() / 1000;
}

inline double MonotonicMs() {
    return static_cast<double>(MonotonicNs()) / 1e6;
}
