#include "shell/FrameSteps.h"

#include "engine/mvx_WinAPI.h"
#include "platform/NullDrawing.h"
#include "shell/FramePacing.h"
#include "shell/Program.h"

int64_t RunDueSteps(FrameSteps& steps, int32_t heard) {
    const int64_t first = steps.run;
    while (running && steps.next * framePacing <= heard) {
        const auto t = static_cast<int32_t>(steps.next * framePacing);
        const bool last = t + framePacing > heard;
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
