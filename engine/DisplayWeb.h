// What the browser's display adds to the window module: waiting for the browser's frames.
#pragma once

// Returns once the browser has painted its next frame; the page stays responsive meanwhile.
void AwaitAnimationFrame();
// Whether SwapDisplayBuffers waits for the next frame (the presentation) or only lets the
// browser in now and then (capture mode, which plays faster than real time).
void SetSwapWaitsForAnimationFrame(bool waits);
