#include "shell/ClockTrace.h"

#include "platform/MonotonicClock.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool TraceWanted() {
    const char* trace = std::getenv("OSTREL_TRACE_CLOCK");
    return trace && std::strcmp(trace, "1") == 0;
}

bool Wanted() {
    static const bool wanted = TraceWanted();
    return wanted;
}

} // namespace

int32_t ReadFrameClock(SoundClock& music) {
    if (!Wanted())
        return music.Position();
    // The stamp is the middle of the read. A read the scheduler interrupted cannot tell when
    // within it the position was taken: such a read is made again, a few times at most, so a
    // loaded machine does not blur the line by the length of a time slice.
    int64_t before = 0, after = 0;
    int32_t t = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        before = MonotonicUs();
        t = music.Position();
        after = MonotonicUs();
        if (after - before <= 500)
            break;
    }
    std::fprintf(stderr, "%" PRId64 " %" PRId32 "\n", (before + after) / 2, t);
    return t;
}

void TraceFrame(int32_t drawn, int64_t run, int32_t seen, int32_t shown) {
    if (!Wanted())
        return;
    std::fprintf(stderr,
                 "frame drawn=%" PRId32 " run=%" PRId64 " seen=%" PRId32 " shown=%" PRId32
                 " at=%" PRId64 "\n",
                 drawn, run, seen, shown, MonotonicUs());
}
