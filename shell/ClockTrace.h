// With OSTREL_TRACE_CLOCK=1, on standard error: one line per position read by the frame loop,
// the monotonic clock's time of the read in microseconds, a space, and the position in ms
// (tests line it up with what was heard at that moment); and after each drawn frame a line
// "frame drawn=T run=N seen=S shown=H at=US": the step drawn, the steps run for it (the muted
// ones and the drawn one), the position the frame was predicted to be seen at, the position
// heard when its presentation returned, and the monotonic time of that.
#pragma once

#include "platform/Sound.h"

#include <cstdint>

// The frame's position read from `music`, traced when tracing is on.
int32_t ReadFrameClock(SoundClock& music);
// A drawn frame, traced when tracing is on.
void TraceFrame(int32_t drawn, int64_t run, int32_t seen, int32_t shown);
