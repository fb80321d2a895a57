#include "shell/FramePacing.h"

#include <algorithm>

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

void MeasureLead(ShowLead& lead, int32_t heardAtRead, int32_t heardAtShow) {
    if (heardAtRead < 0 || heardAtShow < 0)
        return;
    const int32_t measured = std::clamp(heardAtShow - heardAtRead, 0, showLeadLimitMs);
    lead.ms = lead.measured ? (3 * lead.ms + measured + 2) / 4 : measured;
    lead.measured = true;
}
