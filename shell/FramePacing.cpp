#include "shell/FramePacing.h"

#include "platform/MonotonicClock.h"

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

bool AwaitFrameAfter(SoundClock& music, int32_t t, int32_t lastRead, double stallLimitMs) {
    StallWatch watch = WatchForStall(lastRead, MonotonicMs());
    while (!NextFrameDue(t, watch.lastPosition)) {
        if (music.Ended())
            return false;
        if (!PositionMoves(watch, music.Position(), MonotonicMs(), stallLimitMs))
            return false;
    }
    return true;
}
