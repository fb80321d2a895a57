#include "shell/FrameSteps.h"

#include "engine/mvx_WinAPI.h"
#include "platform/NullDrawing.h"
#include "shell/FramePacing.h"
#include "shell/Program.h"

int64_t RunDueSteps(FrameSteps& steps, int32_t heard) {
    const int64_t first = steps.run;
    const int64_t shown = StepShowing(heard);
    while (running && steps.next <= shown) {
        const auto t = static_cast<int32_t>(steps.next * framePacing);
        const bool last = steps.next == shown;
        if (last)
            EndNullDrawing();
        else
            BeginNullDrawing();
        PumpOneMessage();
        RunFrameAt(t, last);
        ++steps.next;
        ++steps.run;
        if (last) {
            ++steps.drawn;
            steps.lastDrawn = t;
        }
    }
    EndNullDrawing();
    return steps.run - first;
}
