// With OSTREL_TRACE_CLOCK=1, one line per frame on standard error: the monotonic clock's time
// when the frame read its position, in microseconds, a space, and that position t in ms. Tests
// line it up with what was heard at that moment.
#pragma once

#include "platform/Sound.h"

#include <cstdint>

// The frame's position read from `music`, traced when tracing is on.
int32_t ReadFrameClock(SoundClock& music);
