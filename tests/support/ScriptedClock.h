// A playback position that tests script: it advances by `step` ms on every read and by the
// time slept, and can stop for good at `stopAt` (a stream that has ended).
#pragma once

#include "platform/Sound.h"

#include <algorithm>
#include <climits>
#include <vector>

struct ScriptedClock : SoundClock {
    int32_t now = 0;
    int32_t step = 1;
    int32_t stopAt = INT_MAX;
    bool reportsEnd = true; // false: a stalled position that never says it ended
    std::vector<int32_t> slept;

    int32_t Position() override {
        const int32_t value = now;
        now = std::min(now + step, stopAt);
        return value;
    }
    bool Ended() override { return reportsEnd && now >= stopAt; }
    void Sleep(int32_t milliseconds) override {
        slept.push_back(milliseconds);
        now = std::min(now + milliseconds, stopAt);
    }
};
