// The frame loop in the browser.
#pragma once

#include "shell/Program.h"

#include <cstdint>
#include <string>

// The page's runner: at each of the browser's frames, the steps of 15 ms due at the position the
// frame will be seen at (heard now plus the time until the browser paints it), the last of them
// drawn (FrameSteps.h); it never busy-waits. A stream that has ended,
// or a playing position that stood still for two seconds, ends the presentation as the
// desktop's wait does; while the page holds the clock (SoundPaused) nothing runs and nothing
// ends. The music starts decoding before the pictures load.
struct WebFrames {
    void Prepare(const PlaySettings& settings);
    void RunFrames(SoundClock& music);
};

// The page's start offset, for tests and developers (index.html?from=MS): the music plays from MS
// and every step before it runs muted in the first frame. True with `fromMs` set when the address
// asks for one; true with `error` set when it asks badly (MS is whole ms, 0 to the end).
bool StartRequested(int32_t& fromMs, std::string& error);
