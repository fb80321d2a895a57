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
    int32_t measured = std::clamp(heardAtShow - heardAtRead, 0, showLeadLimitMs);
    // A hitch (a collection, a busy machine) delays one frame, not the ones after it: it raises
    // the lead by a step at most, or the frames after it would be drawn ahead of the sound. A
    // display that really became slower is followed within a few frames.
    if (lead.measured)
        measured = std::min(measured, lead.ms + framePacing);
    lead.ms = lead.measured ? (3 * lead.ms + measured + 2) / 4 : measured;
    lead.measured = true;
}
