// The soundtrack's composition: which notes and drums sound when, following the schedule of
// scenes and beat clocks.
#pragma once

#include "SynthMix.h"

// Length of the track in seconds: the presentation's end plus room for one late frame and the
// fade.
constexpr double kTrackSeconds = 308.0;
constexpr double kFadeSeconds = 6.0;

void ComposeSoundtrack(Mix& mix);
