// An audible output of the desktop: a sound server's stream, the audio engine's, or SDL's device.
// Each plays one track at a time from its decoder and says how much of it has been heard.
// Which outputs a build has, and in which order they are tried, is the system's own list.
#pragma once

#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstdint>

struct SoundDecodeAhead;

// The frames played at `rate` in `ns` (none for a negative span). In microseconds, so that the
// product cannot overflow however long the program runs.
inline int64_t SoundFramesIn(int64_t ns, int32_t rate) {
    return std::max<int64_t>(0, ns) / 1000 * rate / 1000000;
}

struct SoundDevice {
    const char* name;
    const char* key; // its name in OSTREL_AUDIO
    // Opens the output at the mix rate; false when it cannot be had. Driver 0 is the default.
    bool (*open)(int32_t driver, int32_t mixRate);
    // Closes it; only after open succeeded, and with no track playing.
    void (*close)();
    // Starts playing from the decoder, which has been started; false if the output failed.
    bool (*play)(SoundDecodeAhead* decoder);
    // Stops playing; the decoder is not read again after it returns.
    void (*stop)();
    // Frames of the track heard so far, counting what still waits in buffers, the server and
    // the device as not heard; `ended` once all of it has been heard. -1 once the output has
    // failed (the server went away): it will not play again.
    int64_t (*heardFrames)(bool& ended);
};

extern const SoundDevice soundSdl;    // every desktop system's (SoundSdl.cpp)
extern const SoundDevice soundPulse;  // Linux's sound server (SoundPulse.cpp)
extern const SoundDevice soundWasapi; // Windows' audio engine (SoundWasapi.cpp)

// The system's outputs, best first, SDL's among them (SoundDevices<system>.cpp).
extern const SoundDevice* const soundDevices[];
extern const int32_t soundDeviceCount;
