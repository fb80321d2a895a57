// The presentation played step by step, as the capture tool and the page's capture mode play it:
// every step of the frame rule runs in turn, none waits for a clock, so every run gives the same
// frames. The steps the session does not draw are played muted (their state kept, their drawing
// dropped).
#pragma once

#include "platform/Sound.h"
#include "shell/Program.h"

#include <cstdint>
#include <vector>

struct CaptureSession : FrameObserver {
    // Steps played from 0, drawn or muted; during a step, its number.
    int64_t frame = 0;

    // Whether the step at t is drawn; the others are muted.
    virtual bool Draws(int32_t t) const = 0;
    // A drawn step, complete in the back buffer before the swap.
    virtual void Drawn(int32_t t) { (void)t; }
    // After every step, drawn or muted.
    virtual void Done(int32_t t) { (void)t; }
    // Drawing resumes after muted steps.
    virtual void Unmuted() {}

    // A runner for Present: plays from the first step until the loop ends; the music's
    // position is not read.
    void Prepare(const PlaySettings&) {}
    void RunFrames(SoundClock& music);
    // The drawn frame as RGB bytes, top row first; call from Drawn.
    std::vector<uint8_t> ReadFrame() const;

    void FrameDrawn(int32_t t) final;
    void FrameDone(int32_t t) final;
};
