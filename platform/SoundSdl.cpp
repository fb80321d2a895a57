// SDL's output, where no sound server answers (or SDL's drivers were asked for): its audio
// callback copies decoded frames into the device buffer. SDL hands a buffer to the device when
// the device has room for one more, so the one before it still waits there: a buffer counts as
// heard only from when that one has played.
#include "platform/Sound.h"
#include "platform/SoundDecodeAhead.h"
#include "platform/SoundDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr int32_t deviceBufferFrames = 1024;

int32_t mixRate = soundMixRate;
int64_t slotFrames = deviceBufferFrames; // one device buffer's worth of time
SDL_AudioDeviceID device = 0;

// Touched by the audio callback, and by the main thread only under SDL_LockAudioDevice.
SoundDecodeAhead* source = nullptr;
int64_t framesHanded = 0;
int64_t lastBufferFrames = 0;
bool finished = false;

// What the callback last handed to the device, published to the main thread as a seqlock: the
// callback (or play, under the device lock) writes, the main thread reads without blocking it.
struct HandedBuffer {
    std::atomic<uint32_t> sequence{0};
    std::atomic<int64_t> startFrame{0};     // track frames handed before this buffer
    std::atomic<int64_t> bufferFrames{0};   // track frames in it (fewer at the end, 0 after)
    std::atomic<int64_t> previousFrames{0}; // track frames in the buffer still queued before it
    std::atomic<int64_t> handedNs{0};       // when it was handed over; 0: nothing handed yet
    std::atomic<bool> done{false};          // the track's last frame has been handed over
};
HandedBuffer handed;

struct HandedSnapshot {
    int64_t startFrame, bufferFrames, previousFrames, handedNs;
    bool done;
};

void PublishHanded(const HandedSnapshot& s) {
    handed.sequence.fetch_add(1); // odd: being written
    handed.startFrame = s.startFrame;
    handed.bufferFrames = s.bufferFrames;
    handed.previousFrames = s.previousFrames;
    handed.handedNs = s.handedNs;
    handed.done = s.done;
    handed.sequence.fetch_add(1);
}

HandedSnapshot ReadHanded() {
    for (;;) {
        const uint32_t before = handed.sequence;
        HandedSnapshot s{handed.startFrame, handed.bufferFrames, handed.previousFrames,
                         handed.handedNs, handed.done};
        if ((before & 1) == 0 && handed.sequence == before)
            return s;
    }
}

// Runs on SDL's audio thread with the device lock held. Track frames fill each buffer from its
// start; silence pads the end of the track (or a decoder that fell behind).
void FillDevice(void*, Uint8* out, int length) {
    const int64_t capacity = length / soundBytesPerFrame;
    int64_t got = 0;
    if (source && !finished)
        got = SoundDecodeAheadRead(source, out, capacity, finished);
    std::memset(out + got * soundBytesPerFrame, 0,
                size_t(length) - size_t(got) * soundBytesPerFrame);
    PublishHanded({framesHanded, got, lastBufferFrames, MonotonicNs(), finished});
    framesHanded += got;
    lastBufferFrames = got;
}

// For one buffer's time after a hand-over the device plays the buffer before it, then this one;
// the clock interpolates between callbacks. Once the last frame is handed over, the callbacks
// hand over silence: the track has ended when all it handed over has been heard.
int64_t SdlHeardFrames(bool& ended) {
    const HandedSnapshot s = ReadHanded();
    ended = false;
    if (s.handedNs == 0)
        return 0;
    const int64_t elapsed = SoundFramesIn(MonotonicNs() - s.handedNs, mixRate);
    const int64_t heard =
        elapsed < slotFrames ? s.startFrame - s.previousFrames + std::min(s.previousFrames, elapsed)
                             : s.startFrame + std::min(s.bufferFrames, elapsed - slotFrames);
    ended = s.done && heard == s.startFrame + s.bufferFrames;
    return heard;
}

bool SdlOpen(int32_t driver, int32_t newMixRate) {
    mixRate = newMixRate;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    const char* name = driver == 0 ? nullptr : SDL_GetAudioDeviceName(driver, 0);
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = deviceBufferFrames;
    want.callback = FillDevice;
    SDL_AudioSpec have{};
    if (driver == 0 || name)
        device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    slotFrames = have.samples;
    return true;
}

void SdlClose() {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
}

bool SdlPlay(SoundDecodeAhead* decoder) {
    SDL_LockAudioDevice(device);
    source = decoder;
    framesHanded = 0;
    lastBufferFrames = 0;
    finished = false;
    PublishHanded({0, 0, 0, 0, false});
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Under the device lock: the callback never reads from a decoder after this.
void SdlStop() {
    SDL_LockAudioDevice(device);
    source = nullptr;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 1);
}

} // namespace

const SoundDevice soundSdl = {"SDL", "sdl", SdlOpen, SdlClose, SdlPlay, SdlStop, SdlHeardFrames};
