#include "shell/CaptureSession.h"

#include "engine/mvx_WinAPI.h"
#include "platform/FrameCapture.h"
#include "platform/GlApi.h"
#include "platform/NullDrawing.h"
#include "shell/FrameSteps.h"

void CaptureSession::RunFrames(SoundClock&) {
    frame = 0;
    frameObserver = this;
    FrameSteps steps;
    while (running) {
        const bool draws = Draws(static_cast<int32_t>(steps.next * framePacing));
        if (draws && NullDrawingActive())
            Unmuted();
        RunStep(steps, draws);
    }
    EndNullDrawing();
    frameObserver = nullptr;
}

std::vector<uint8_t> CaptureSession::ReadFrame() const {
    return ReadFrameRgb(displayWidth, displayHeight);
}

void CaptureSession::FrameDrawn(int32_t t) {
    if (!NullDrawingActive())
        Drawn(t);
}

void CaptureSession::FrameDone(int32_t t) {
    // The buffer swap does not wait for the renderer: without this, frames that nothing reads
    // back queue up in memory.
    if (!NullDrawingActive())
        gl.glFinish();
    Done(t);
    ++frame;
}
