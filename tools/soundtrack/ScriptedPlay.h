// The presentation's own frame loop and timeline played on a scripted clock without the
// loading's pictures: for the tools and tests that follow a whole run (beat times, skipped
// set-ups).
#pragma once

#include "platform/Sound.h"
#include "shell/Program.h"

// The circle and ring tables must be built. Makes the scene objects and the timeline, plays
// from the first frame until the loop ends, and leaves the timeline empty and the scene objects
// released.
void PlayScripted(SoundClock& clock, FrameObserver& observer);
