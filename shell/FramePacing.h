// The timing rules the frame loops share: the step length, the stall watch, the time until a
// drawn frame is seen.
#pragma once

#include <cstdint>

constexpr int32_t framePacing = 15; // ms of motion per step
// A playing position that stands still this long belongs to a device that stopped: the
// presentation ends.
constexpr double positionStallLimitMs = 2000;

// Watches a position for standing still: a device that stopped never reaches the next frame.
struct StallWatch {
    int32_t lastPosition;
    double lastMoveMs; // monotonic time at which the position last changed
};
StallWatch WatchForStall(int32_t position, double nowMs);
// Takes a new reading; false once the position has stood still for longer than `limitMs`.
bool PositionMoves(StallWatch& watch, int32_t position, double nowMs, double limitMs);

// How far the heard position moves from a frame's reading to its presentation: the swap returns
// once the display has taken the frame (at its refresh, with vertical sync), so the position
// read then is the one heard while the frame is seen. Averaged over a few frames, a late one
// counting as at most a step more than the lead, so one late frame does not throw the next ones
// off the grid.
struct ShowLead {
    int32_t ms = 0;
    bool measured = false;
};
constexpr int32_t showLeadLimitMs = 1000; // beyond this a frame is a hitch, not the pace
void MeasureLead(ShowLead& lead, int32_t heardAtRead, int32_t heardAtShow);
