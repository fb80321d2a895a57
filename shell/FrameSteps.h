// The frame rule of every way the show runs (the desktop, the page, the capture tool, the page's
// capture mode): motion advances in steps of framePacing ms from 0. A frame predicts the
// position at which it will be seen (the heard position now plus the time until it is
// presented), runs every step up to that position, all muted but the last, and draws the last;
// where no new step is due nothing new is drawn. So the motion is the designed one whatever a
// frame costs and whatever the display's rate, and a live frame is the one a capture draws for
// the same step.
#pragma once

#include "shell/FramePacing.h"

#include <cstdint>

struct FrameSteps {
    int64_t next = 0;       // the step to run next
    int64_t run = 0;        // steps run, drawn or muted
    int64_t drawn = 0;      // steps drawn
    int32_t lastDrawn = -1; // t of the last step drawn
};

// The step a frame seen at `seen` ms draws: the last one at or before it. The live frames and
// the capture tool's video frames both follow it.
inline int64_t StepShowing(int32_t seen) {
    return seen < 0 ? 0 : seen / framePacing;
}

// The position at which a frame read at `heard` will be seen, `untilShown` ms later.
inline int32_t SeenAt(int32_t heard, int32_t untilShown) {
    return heard < 0 ? heard : heard + untilShown;
}

// Position ms until the next step is due to be seen; 0 when it is due now.
int32_t UntilNextStep(const FrameSteps& steps, int32_t seen);

// Runs the next step with one window event: drawn and presented, or muted (its state kept, its
// drawing dropped, nothing presented).
void RunStep(FrameSteps& steps, bool drawn);

// The rule: runs the steps due at the position `seen`, each with one window event; stops early
// when the presentation ends. Returns the number run; the last of them, if any, is drawn and
// presented.
int64_t RunDueSteps(FrameSteps& steps, int32_t seen);
