// Start-up, the frame loop and shutdown of the presentation: one start-up for every way it runs
// (the desktop, the page, the capture tool and the page's capture mode), each handing it the
// settings and the way its frames run.
#pragma once

#include "platform/Sound.h"
#include "shell/FramePacing.h"

#include <cstdint>
#include <string>

constexpr int32_t presentationEnd = 306100; // ms

// The soundtrack's file.
std::string MusicPath();

// What a run plays with: the dialog's choices, or a capture's.
struct PlaySettings {
    int32_t width = 0, height = 0;
    int32_t depth = 32; // bits per pixel
    bool fullscreen = false;
    bool music = false;
    bool dimFlashes = false;
};
// The defaults, as the user left them in the start-up dialog (fatal report without one).
PlaySettings AskSettings();
// The defaults at the given size, in a window and silent: a capture's frames are its own.
PlaySettings CaptureSettings(int32_t width, int32_t height, bool dimFlashes = false);

// How the frames of a run come: the desktop's loop, the page's loop, a capture's steps in turn. A
// runner is any type with
//   void Prepare(const PlaySettings&);  before the display opens (the page starts decoding the
//                                       music here)
//   void RunFrames(SoundClock& music);  frames until `running` is false; `music` is the playing
//                                       soundtrack's position
// Present calls them directly, not through a virtual table: the page's build can await the
// browser (a buffer swap, an animation frame) only through direct calls.

// The desktop's runner: frames by the heard position and the display (RunFrameLoop).
struct PacedFrames {
    void Prepare(const PlaySettings&) {}
    void RunFrames(SoundClock& music);
};

// Watches the frame loop (capture and measurement tools); the presentation has none.
struct FrameObserver {
    virtual ~FrameObserver() = default;
    // After DrawPhase, before the buffer swap: the frame is complete in the back buffer.
    virtual void FrameDrawn(int32_t t) { (void)t; }
    // After the swap and AdvancePhase: the step is over, drawn or muted.
    virtual void FrameDone(int32_t t) { (void)t; }
};
extern FrameObserver* frameObserver;

// Binds the platform libraries (fatal report on failure); before the dialog.
void BindPlatform();
// The steps of Present around the runner: the settings take effect, the display opens, the
// resources load, the music starts (its clock is returned); and everything is released.
StreamClock& StartPresentation(const PlaySettings& settings);
void EndPresentation();

// The presentation from the opening of the display to shutdown, its frames run by `runner`.
template <typename Runner> void Present(const PlaySettings& settings, Runner& runner) {
    runner.Prepare(settings);
    StreamClock& music = StartPresentation(settings);
    runner.RunFrames(music);
    EndPresentation();
}

// Steps of Present, for the tests that play parts of a run.
// Opens the music stream and starts it playing, OSTREL_START_MS into it (0 when unset); failures
// end in the "FMOD" report, a start that is not one of the show's ms in a report that says so.
void StartSound();
// A time in ms as a person types it: digits only (leading zeros allowed), at most `last`;
// `ms` is left alone when it is not one.
bool ReadPlainMs(const char* text, int32_t last, int32_t& ms);
// A start in ms as OSTREL_START_MS gives it: digits only, below presentationEnd.
bool ReadStartMs(const char* text, int32_t& ms);
// Clear colour is set; beat clock, stage, blending and the effects' state as the first frame
// needs them.
void PrepareFirstFrame();
// The frame at t without the event and the position: drawing, presenting (unless `present` is
// false), the state for the next frames.
void RunFrameAt(int32_t t, bool present);
// The desktop loop: runs frames by the frame rule (shell/FrameSteps.h) until `running` is false,
// the swap pacing it where the display has vertical sync, sleeping until the next step is due
// where it has none. A position that stands still for `stallLimitMs` (a device that stopped)
// ends the presentation.
void RunFrameLoop(SoundClock& music, double stallLimitMs = positionStallLimitMs);

// The desktop program: returns the exit code.
int RunPresentation();
