#include "shell/ProgramWeb.h"

#include "engine/DisplayWeb.h"
#include "engine/mvx_WinAPI.h"
#include "platform/MonotonicClock.h"
#include "platform/Sound.h"
#include "platform/SoundWeb.h"
#include "shell/CaptureWeb.h"
#include "shell/ClockTrace.h"
#include "shell/FramePacing.h"
#include "shell/FrameSteps.h"
#include "shell/Program.h"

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
    // What is drawn now is painted with the browser's next frame: the lead is the heard time
    // from the read to the start of that frame.
    ShowLead lead;
    // A start offset's steps run muted in the first frame, before its music starts.
    if (SoundStartHeld()) {
        RunDueSteps(steps, music.Position());
        OstrelPublishSteps(double(steps.run), double(steps.drawn), steps.lastDrawn, true);
        SoundReleaseStart();
    }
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
        const int32_t heard = ReadFrameClock(music);
        if (!PositionMoves(watch, heard, MonotonicMs(), positionStallLimitMs)) {
            SendDestroy();
            break;
        }
        const int32_t seen = SeenAt(heard, lead.ms);
        const int64_t drawnBefore = steps.drawn;
        const int64_t ran = RunDueSteps(steps, seen);
        const bool drew = steps.drawn != drawnBefore;
        OstrelPublishSteps(double(steps.run), double(steps.drawn), steps.lastDrawn, drew);
        // Every step up to the end has run.
        if (music.Ended())
            SendDestroy();
        if (!running)
            break;
        const double sinceFrame = AwaitAnimationFrame();
        if (drew) {
            const auto shown = static_cast<int32_t>(music.Position() - sinceFrame);
            // Where the position is already ahead by an unread output latency, which is longer
            // than the paint lead, adding the lead would only draw further ahead of the sound.
            if (!SoundLatencyUnread())
                MeasureLead(lead, heard, shown);
            TraceFrame(steps.lastDrawn, ran, seen, shown);
        }
    }
}

// Digits only, read whole: a sign, a space or a unit would parse as some other time.
bool StartRequested(int32_t& fromMs, std::string& error) {
    bool given = false;
    const std::string value = AddressValue("from", given);
    if (!given)
        return false;
    if (!ReadPlainMs(value.c_str(), presentationEnd, fromMs))
        error =
            "bad start time '" + value + "' (ms from 0 to " + std::to_string(presentationEnd) + ")";
    return true;
}
