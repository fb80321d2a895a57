// What the browser's display adds to the window module: waiting for the browser's frames.
#pragma once

// Returns once the browser has painted its next frame; the page stays responsive meanwhile.
// Returns the ms since the browser began that frame, which shows what was drawn before the call.
double AwaitAnimationFrame();
// What SwapDisplayBuffers does besides presenting: wait for the browser's next frame (the
// loading screen), let the browser in now and then (capture mode, which plays faster than real
// time), or nothing (the frame loop, which awaits the browser's frames itself).
enum class SwapPacing { AnimationFrame, NowAndThen, Never };
void SetSwapPacing(SwapPacing pacing);
