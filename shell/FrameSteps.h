// Pacing by steps, for a display whose frames come when the browser paints: the frames of the
// capture tool's clock (every framePacing ms from 0) run against the heard position. At each of
// the display's frames every step the position has passed is run, all muted but the last, which
// is drawn; where no step is due nothing new is drawn. So the motion is the designed one at any
// refresh rate, and the frame drawn for a t is the one a capture draws for it.
#pragma once

#include "shell/FramePacing.h"

#include <cstdint>

struct FrameSteps {
    int64_t next = 0;       // the step to run next
    int64_t run = 0;        // steps run, drawn or muted
    int64_t drawn = 0;      // steps drawn
    int32_t lastDrawn = -1; // t of the last step drawn
};

// The step a frame shown at `heard` ms draws: the last one at or before it. The page's frames and
// the capture tool's video frames both follow it.
inline int64_t StepShowing(int32_t heard) {
    return heard / framePacing;
}

// Runs the steps due at the heard position, each with one window event; stops early when the
// presentation ends. Returns the number run; the last of them, if any, is drawn and presented.
int64_t RunDueSteps(FrameSteps& steps, int32_t heard);
