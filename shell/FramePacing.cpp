#include "shell/FramePacing.h"

#include "platform/Sound.h"
#include "shell/Program.h"

#include <chrono>

bool NextFrameDue(int32_t lastFrameTime, int32_t position) {
    return position >= lastFrameTime + framePacing;
}

StallWatch WatchForStall(int32_t position, double nowMs) {
    return {position, nowMs};
}

bool PositionMoves(StallWatch& watch, int32_t position, double nowMs, double limitMs) {
    if (position != watch.lastPosition) {
        watch.lastPosition = position;
        watch.lastMoveMs = nowMs;
        return true;
    }
    return nowMs - watch.lastMoveMs <= limitMs;
}

bool AwaitFrameAfter(int32_t t, int32_t lastRead, double stallLimitMs) {
    StallWatch watch = WatchForStall(lastRead, MonotonicMs());
    while (!NextFrameDue(t, watch.lastPosition)) {
        if (SoundStreamEnded(soundStream))
            return false;
        if (!PositionMoves(watch, SoundStreamGetTime(soundStream), MonotonicMs(), stallLimitMs))
            return false;
    }
    return true;
}

double MonotonicMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
