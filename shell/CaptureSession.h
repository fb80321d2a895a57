// The presentation played on a virtual clock, as the capture tool and the page's capture mode
// play it: the position stands still during a frame and jumps to the next frame's time once the
// frame is done, so the pacing wait returns at once and every run gives the same frames. Frames
// the session does not draw are played muted (their state kept, their drawing dropped).
#pragma once

#include "platform/Sound.h"
#include "shell/Program.h"

#include <cstdint>
#include <vector>

struct CaptureSession : FrameObserver {
    // Frames played from 0, drawn or muted.
    int64_t frame = 0;

    // The position of frame n: every framePacing ms from 0 unless the session plays others.
    virtual int32_t FrameTime(int64_t n) const;
    // Whether the frame at t is drawn; the others are muted.
    virtual bool Draws(int32_t t) const = 0;
    // A drawn frame, complete in the back buffer before the swap.
    virtual void Drawn(int32_t t) { (void)t; }
    // After every frame, drawn or muted, before the next one's time is set.
    virtual void Done(int32_t t) { (void)t; }
    // Drawing resumes after muted frames.
    virtual void Unmuted() {}

    // A runner for Present: plays from the first frame until the loop ends, on the session's
    // own clock; the music's position is not read.
    void Prepare(const PlaySettings&) {}
    void RunFrames(SoundClock& music);
    // The drawn frame as RGB bytes, top row first; call from Drawn.
    std::vector<uint8_t> ReadFrame() const;

    void FrameDrawn(int32_t t) final;
    void FrameDone(int32_t t) final;

  private:
    struct VirtualClock : SoundClock {
        int32_t position = 0;
        int32_t Position() override { return position; }
    };
    VirtualClock clock;

    // Installs the observer, ready for the frame loop's first frame.
    void Begin();
    // Removes it and puts the real drawing back.
    void End();
    // Mutes or unmutes drawing for the frame at the clock's position.
    void PrepareFrame();
};
