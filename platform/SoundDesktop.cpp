// The desktop's sound back end: the music decoded ahead (SoundDecodeAhead), played on the first
// of the system's outputs that opens (SoundDevice), or silent on the monotonic clock. An output
// that fails during playback leaves the position going on silently from where it was heard.
#include "platform/Sound.h"
#include "platform/SoundBackEnd.h"
#include "platform/SoundDecodeAhead.h"
#include "platform/SoundDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

struct SoundTrack {
    SoundDecodeAhead* decoder = nullptr;
    bool onDevice = false; // played by `device`; otherwise on the silent clock
    int64_t startNs = 0;   // silent clock: monotonic time of frame 0
};

namespace {

int32_t output = SoundOutputDevice;
int32_t mixRate = 44100;
const SoundDevice* device = nullptr; // the open output
SoundTrack* deviceTrack = nullptr;

int64_t NsOf(int64_t frames) {
    return frames * 1000000 / mixRate * 1000;
}

// SDL_AUDIODRIVER or a device number names SDL's drivers and devices: whoever gave them (a
// user, a test asking for the dummy driver) chose SDL's output.
bool SdlChosen(int32_t driver) {
    return driver != 0 || std::getenv("SDL_AUDIODRIVER") != nullptr;
}

bool OpenDevice(int32_t driver) {
    for (int32_t i = 0; i < soundDeviceCount; ++i) {
        const SoundDevice* candidate = soundDevices[i];
        if (candidate != &soundSdl && SdlChosen(driver))
            continue;
        if (candidate->open(driver, mixRate)) {
            device = candidate;
            return true;
        }
    }
    return false;
}

// Silent from `frame`, heard at monotonic `atNs`.
void PlaySilently(SoundTrack* track, int64_t frame, int64_t atNs) {
    track->onDevice = false;
    track->startNs = atNs - NsOf(frame);
}

int64_t SilentHeardFrames(const SoundTrack* track, bool& ended) {
    const int64_t length = SoundDecodeAheadLength(track->decoder);
    const int64_t frames = std::min(length, SoundFramesIn(SoundNowNs() - track->startNs, mixRate));
    ended = frames == length;
    return frames;
}

// The highest position heard on the device and when: if the device fails, silent playback goes
// on from there as if the device had gone on playing.
int64_t lastDeviceFrames = 0;
int64_t lastDeviceNs = 0;

int64_t DeviceHeardFrames(SoundTrack* track, bool& ended) {
    const int64_t frames = device->heardFrames(ended);
    if (frames >= 0) {
        if (frames >= lastDeviceFrames) {
            lastDeviceFrames = frames;
            lastDeviceNs = SoundNowNs();
        }
        return frames;
    }
    device->stop();
    deviceTrack = nullptr;
    PlaySilently(track, lastDeviceFrames, lastDeviceNs);
    return SilentHeardFrames(track, ended);
}

} // namespace

bool SoundBackEndOpen(int32_t newOutput, int32_t driver, int32_t newMixRate) {
    output = newOutput;
    mixRate = newMixRate;
    return output != SoundOutputDevice || OpenDevice(driver);
}

void SoundBackEndClose() {
    if (!device)
        return;
    if (deviceTrack)
        device->stop();
    deviceTrack = nullptr;
    device->close();
    device = nullptr;
}

int32_t SoundBackEndOpenTrack(const char* path, SoundTrack*& track) {
    SoundDecodeAhead* decoder = nullptr;
    const int32_t code = SoundDecodeAheadOpen(path, mixRate, decoder);
    if (code != SoundErrorNone)
        return code;
    track = new SoundTrack;
    track->decoder = decoder;
    return SoundErrorNone;
}

void SoundBackEndPlay(SoundTrack* track) {
    if (!device) {
        PlaySilently(track, 0, SoundNowNs());
        return;
    }
    SoundDecodeAheadStart(track->decoder);
    lastDeviceFrames = 0;
    lastDeviceNs = SoundNowNs();
    track->onDevice = device->play(track->decoder);
    if (track->onDevice)
        deviceTrack = track;
    else
        PlaySilently(track, 0, SoundNowNs());
}

int32_t SoundBackEndHeardMs(SoundTrack* track, bool& ended) {
    const int64_t frames =
        track->onDevice ? DeviceHeardFrames(track, ended) : SilentHeardFrames(track, ended);
    return int32_t(std::min<int64_t>(frames * 1000 / mixRate, INT32_MAX));
}

// Stopped first: the output never reads from a deleted decoder.
void SoundBackEndDeleteTrack(SoundTrack* track) {
    if (track == deviceTrack) {
        device->stop();
        deviceTrack = nullptr;
    }
    SoundDecodeAheadClose(track->decoder);
    delete track;
}

void SoundBackEndSleep(int32_t milliseconds) {
    SDL_Delay(static_cast<Uint32>(milliseconds));
}
