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

// steady_clock is CLOCK_MONOTONIC on Linux, the clock the sound server and tests stamp with.
int64_t NowUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

} // namespace

int32_t ReadFrameClock(int32_t (*readPosition)()) {
    static const bool wanted = TraceWanted();
    if (!wanted)
        return readPosition();
    // The stamp is the middle of the read. A read the scheduler interrupted cannot tell when
    // within it the position was taken: such a read is made again, a few times at most, so a
    // loaded machine does not blur the line by the length of a time slice.
    int64_t before = 0, after = 0;
    int32_t t = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        before = NowUs();
        t = readPosition();
        after = NowUs();
        if (after - before <= 500)
            break;
    }
    std::fprintf(stderr, "%" PRId64 " %" PRId32 "\n", (before + after) / 2, t);
    return t;
}
