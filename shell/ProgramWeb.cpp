#include "shell/ProgramWeb.h"

#include "engine/DisplayWeb.h"
#include "engine/mvx_WinAPI.h"
#include "platform/MonotonicClock.h"
#include "platform/Sound.h"
#include "platform/SoundWeb.h"
#include "shell/FramePacing.h"
#include "shell/FrameSteps.h"

#include <emscripten.h>

namespace {

// What the loop has done, for tests and the curious (window.ostrelStats); a test's
// Module.ostrelFrameDrawn sees each drawn frame while its pixels are still in the canvas.
// clang-format off
EM_JS(void, OstrelPublishSteps, (double run, double drawn, int lastDrawn, bool newFrame), {
    window.ostrelStats = {framesRun : run, framesDrawn : drawn, lastDrawnTime : lastDrawn};
    if (newFrame && Module.ostrelFrameDrawn) {
        try {
            Module.ostrelFrameDrawn(lastDrawn);
        } catch (e) {
            console.error('ostrelFrameDrawn: ' + e);
        }
    }
});
// clang-format on

} // namespace

// The browser decodes the music beside the loading of the pictures.
void WebFrames::Prepare(const PlaySettings& settings) {
    if (settings.music)
        SoundStartDecoding(MusicPath().c_str());
}

void WebFrames::RunFrames(SoundClock& music) {
    // The loop awaits the browser's frames itself; a step's swap only presents.
    SetSwapPacing(SwapPacing::Never);
    FrameSteps steps;
    StallWatch watch = WatchForStall(music.Position(), MonotonicMs());
    while (running) {
        // Paused, the position stands by design: no step runs and the stall watch starts over.
        // Escape and the close control still end the show.
        if (SoundPaused()) {
            PumpOneMessage();
            if (running)
                AwaitAnimationFrame();
            watch = WatchForStall(music.Position(), MonotonicMs());
            continue;
        }
        const int32_t heard = music.Position();
        if (!PositionMoves(watch, heard, MonotonicMs(), positionStallLimitMs)) {
            SendDestroy();
            break;
        }
        const int64_t drawnBefore = steps.drawn;
        RunDueSteps(steps, heard);
        OstrelPublishSteps(double(steps.run), double(steps.drawn), steps.lastDrawn,
                           steps.drawn != drawnBefore);
        // Every step up to the end has run.
        if (music.Ended())
            SendDestroy();
        if (running)
            AwaitAnimationFrame();
    }
}
