// When the next frame starts: the rules the desktop's and the page's frame loops share.
#pragma once

#include "platform/Sound.h"

#include <cstdint>

constexpr int32_t framePacing = 15; // ms between frame starts at the earliest
// A playing position that stands still this long belongs to a device that stopped: the
// presentation ends.
constexpr double positionStallLimitMs = 2000;

// The next frame starts once the position has reached the last frame's time + framePacing.
bool NextFrameDue(int32_t lastFrameTime, int32_t position);

// Watches a position for standing still: a device that stopped never reaches the next frame.
struct StallWatch {
    int32_t lastPosition;
    double lastMoveMs; // monotonic time at which the position last changed
};
StallWatch WatchForStall(int32_t position, double nowMs);
// Takes a new reading; false once the position has stood still for longer than `limitMs`.
bool PositionMoves(StallWatch& watch, int32_t position, double nowMs, double limitMs);

// Polls the music's position until the frame after the one at `t` is due. `lastRead` is the
// position already read after the frame. False when the next frame will not come: the stream
// has ended, or its position stood still for `stallLimitMs`.
bool AwaitFrameAfter(SoundClock& music, int32_t t, int32_t lastRead, double stallLimitMs);
