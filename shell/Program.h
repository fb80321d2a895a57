// Start-up, the frame loop and shutdown of the presentation.
#pragma once

#include "shell/FramePacing.h"

#include <chrono>
#include <cstdint>
#include <string>

struct SoundStream;

extern SoundStream* soundStream;
extern int32_t soundChannel;

constexpr int32_t presentationEnd = 306100; // ms

// The soundtrack's file.
std::string MusicPath();
// Fixed text for a sound error code.
const char* SoundErrorText(int32_t code);

// Watches the frame loop (capture and measurement tools); the presentation has none.
struct FrameObserver {
    virtual ~FrameObserver() = default;
    // After DrawPhase, before the buffer swap: the frame is complete in the back buffer.
    virtual void FrameDrawn(int32_t t) { (void)t; }
    // After the swap and AdvancePhase, at the end of RunOneFrame.
    virtual void FrameDone(int32_t t) { (void)t; }
};
extern FrameObserver* frameObserver;

// Start-up steps: bind the platform libraries (fatal report on failure).
void BindPlatform();
// Opens the music stream and starts it playing; failures end in the "FMOD" report.
void StartSound();
// Steps 7 to 12 of start-up after the sound: clear colour, beat clock, stage, blending, resets.
void PrepareFirstFrame();
// Start-up from the opening of the display to the state of the first frame (steps 4 to 12).
void StartUpAfterDialog();
// One frame: a window event, the position, drawing, presenting, the state for the next frames.
// Returns the frame's time; clears `running` once the presentation is over.
int32_t RunOneFrame();
// The frame at t without the event and the position: drawing, presenting (unless `present` is
// false), the state for the next frames.
void RunFrameAt(int32_t t, bool present);
// The desktop loop: runs frames until `running` is false, waiting for each to be due. A
// position that stands still for `stallLimit` (a device that stopped) ends the presentation.
void RunFrameLoop(std::chrono::milliseconds stallLimit = std::chrono::seconds(2));
// Closes the sound, releases the resources and the display.
void Shutdown();

// The whole program: returns the exit code.
int RunPresentation();
