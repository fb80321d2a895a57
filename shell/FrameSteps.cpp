/*
 * Turns a position into steps: RunDueSteps picks which are due and which is drawn, and RunStep
 * plays one and advances the counters.
 */
#include "shell/FrameSteps.h"

#include "engine/mvx_WinAPI.h"
#include "platform/NullDrawing.h"
#include "shell/FramePacing.h"
#include "shell/Program.h"

// With step 3 next (45 ms) and `seen` at 38, the wait is 7 ms.
int32_t UntilNextStep(const FrameSteps& steps, int32_t seen) {
    const int64_t due = steps.next * framePacing - seen;
    return due > 0 ? static_cast<int32_t>(due) : 0;
}

void RunStep(FrameSteps& steps, bool drawn) {
    const auto t = static_cast<int32_t>(steps.next * framePacing);
    if (drawn)
        EndNullDrawing();
    else
        BeginNullDrawing();
    PumpOneMessage();
    RunFrameAt(t, drawn);
    ++steps.next;
    ++steps.run;
    if (drawn) {
        ++steps.drawn;
        steps.lastDrawn = t;
    }
}

// With step 2 next and `seen` at 50, step 2 runs muted, step 3 is drawn, and 2 is returned.
int64_t RunDueSteps(FrameSteps& steps, int32_t seen) {
    const int64_t first = steps.run;
    const int64_t shown = StepShowing(seen);
    // The step that ends the show is the last one run: drawn even when the frame is seen later.
    while (running && steps.next <= shown)
        RunStep(steps, steps.next == shown || steps.next * framePacing >= presentationEnd);
    // A loop ended early by `running` may have left its last step muted.
    EndNullDrawing();
    return steps.run - first;
}
