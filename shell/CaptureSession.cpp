#include "shell/CaptureSession.h"

#include "engine/mvx_WinAPI.h"
#include "platform/FrameCapture.h"
#include "platform/GlApi.h"
#include "platform/NullDrawing.h"

int32_t CaptureSession::FrameTime(int64_t n) const {
    return static_cast<int32_t>(n * framePacing);
}

void CaptureSession::RunFrames(SoundClock&) {
    Begin();
    RunFrameLoop(clock);
    End();
}

void CaptureSession::Begin() {
    frame = 0;
    clock.position = FrameTime(0);
    frameObserver = this;
    PrepareFrame();
}

void CaptureSession::End() {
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
    clock.position = FrameTime(frame);
    PrepareFrame();
}

void CaptureSession::PrepareFrame() {
    if (!Draws(clock.position)) {
        BeginNullDrawing();
        return;
    }
    if (NullDrawingActive()) {
        EndNullDrawing();
        Unmuted();
    }
}
