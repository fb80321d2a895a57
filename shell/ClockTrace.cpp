#include "shell/ClockTrace.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool TraceWanted() {
    const char* trace = std::getenv("OSTREL_TRACE_CLOCK");
    return trace && std::strcmp(trace, "1") == 0;
}

} // namespace

// steady_clock is CLOCK_MONOTONIC on Linux, the clock the sound server and tests stamp with.
void TraceFrameClock(int32_t t) {
    static const bool wanted = TraceWanted();
    if (!wanted)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::fprintf(stderr, "%" PRId64 " %" PRId32 "\n", us, t);
}
