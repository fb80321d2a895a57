// The desktop's sound back end: the music decoded ahead (SoundDecodeAhead), played on the output
// OSTREL_AUDIO names, or else on the first of the system's outputs that opens (SoundDevice), or
// silent on the monotonic clock. An output that fails during playback leaves the position going
// on silently from where it was heard.
#include "platform/Sound.h"
#include "platform/SoundBackEnd.h"
#include "platform/SoundDecodeAhead.h"
#include "platform/SoundDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

struct SoundTrack {
    SoundDecodeAhead* decoder = nullptr;
    bool onDevice = false;  // played by `device`; otherwise on the silent clock
    int64_t startNs = 0;    // silent clock: monotonic time of frame 0
    int64_t startFrame = 0; // where playback begins; a device counts its frames from here
};

namespace {

int32_t output = SoundOutputDevice;
int32_t mixRate = soundMixRate;
const SoundDevice* device = nullptr; // the open output
SoundTrack* deviceTrack = nullptr;

int64_t NsOf(int64_t frames) {
    return frames * 1000000 / mixRate * 1000;
}

std::string problem; // why the output asked for by name did not open

// The outputs' names as OSTREL_AUDIO takes them.
std::string OutputNames() {
    std::string names;
    for (int32_t i = 0; i < soundDeviceCount; ++i)
        names += std::string(soundDevices[i]->key) + ", ";
    return names + "none";
}

// OSTREL_AUDIO names one output, and only that one is tried; "none" is the silent clock.
bool OpenNamed(const std::string& name, int32_t driver) {
    if (name == "none")
        return true;
    for (int32_t i = 0; i < soundDeviceCount; ++i) {
        const SoundDevice* candidate = soundDevices[i];
        if (name != candidate->key)
            continue;
        if (candidate->open(driver, mixRate)) {
            device = candidate;
            return true;
        }
        problem = "OSTREL_AUDIO=" + name + ": the " + candidate->name + " output did not open";
        return false;
    }
    problem = "OSTREL_AUDIO=" + name + ": not an output of this system (" + OutputNames() + ")";
    return false;
}

// Unnamed, the system's outputs are tried best first. A device number names one of SDL's
// devices, so only SDL's output can take it.
bool OpenDevice(int32_t driver) {
    problem.clear();
    const char* named = std::getenv("OSTREL_AUDIO");
    if (named && *named)
        return OpenNamed(named, driver);
    for (int32_t i = 0; i < soundDeviceCount; ++i) {
        const SoundDevice* candidate = soundDevices[i];
        if (candidate != &soundSdl && driver != 0)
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
    const int64_t frames = std::min(length, SoundFramesIn(MonotonicNs() - track->startNs, mixRate));
    ended = frames == length;
    return frames;
}

// The highest position heard on the device and when: if the device fails, silent playback goes
// on from there as if the device had gone on playing.
int64_t lastDeviceFrames = 0;
int64_t lastDeviceNs = 0;

int64_t DeviceHeardFrames(SoundTrack* track, bool& ended) {
    const int64_t played = device->heardFrames(ended);
    const int64_t frames = played < 0 ? played : track->startFrame + played;
    if (frames >= 0) {
        if (frames >= lastDeviceFrames) {
            lastDeviceFrames = frames;
            lastDeviceNs = MonotonicNs();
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

bool SoundBackEndStartAt(SoundTrack* track, int32_t ms) {
    const int64_t frame = int64_t(ms) * mixRate / 1000;
    if (!SoundDecodeAheadSeek(track->decoder, frame))
        return false;
    track->startFrame = frame;
    return true;
}

void SoundBackEndPlay(SoundTrack* track) {
    if (!device) {
        PlaySilently(track, track->startFrame, MonotonicNs());
        return;
    }
    SoundDecodeAheadStart(track->decoder);
    lastDeviceFrames = track->startFrame;
    lastDeviceNs = MonotonicNs();
    track->onDevice = device->play(track->decoder);
    if (track->onDevice)
        deviceTrack = track;
    else
        PlaySilently(track, track->startFrame, MonotonicNs());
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

const char* SoundBackEndProblem() {
    return problem.empty() ? nullptr : problem.c_str();
}

void SoundBackEndSleep(int32_t milliseconds) {
    SDL_Delay(static_cast<Uint32>(milliseconds));
}
