// The desktop's sound back end: libmpg123 decodes the MP3 as a stream, SDL plays it.
#include "platform/Sound.h"
#include "platform/SoundBackEnd.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

struct SoundTrack {
    mpg123_handle* decoder = nullptr;
    int64_t lengthFrames = 0; // from the scan; silent playback stops there
    int64_t startNs = 0;      // silent output: monotonic time playback started
};

namespace {

constexpr int32_t bytesPerFrame = 4; // stereo, signed 16-bit
constexpr int32_t deviceBufferFrames = 1024;

int32_t output = SoundOutputDevice;
int32_t mixRate = 44100;
SDL_AudioDeviceID device = 0;

// Touched by the audio callback, and by the main thread only under SDL_LockAudioDevice.
SoundTrack* deviceTrack = nullptr;
int64_t framesHanded = 0;
bool decodeDone = false;

// What the callback last handed to the device, published to the main thread as a seqlock: the
// callback (or Play, under the device lock) writes, the main thread reads without blocking it.
struct HandedBuffer {
    std::atomic<uint32_t> sequence{0};
    std::atomic<int64_t> startFrame{0};   // frames heard when this buffer starts playing
    std::atomic<int64_t> bufferFrames{0}; // stream frames in it (less at the end, 0 after)
    std::atomic<int64_t> handedNs{0};     // when it was handed over; 0: nothing handed yet
    std::atomic<bool> done{false};        // the stream's last frame has been handed over
};
HandedBuffer handed;

struct HandedSnapshot {
    int64_t startFrame, bufferFrames, handedNs;
    bool done;
};

// Frames played in the time between two monotonic readings; in microseconds so that the product
// cannot overflow however long the program runs.
int64_t FramesIn(int64_t fromNs, int64_t toNs, int32_t rate) {
    return std::max<int64_t>(0, toNs - fromNs) / 1000 * rate / 1000000;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PublishHanded(int64_t startFrame, int64_t bufferFrames, int64_t handedNs, bool done) {
    handed.sequence.fetch_add(1); // odd: being written
    handed.startFrame = startFrame;
    handed.bufferFrames = bufferFrames;
    handed.handedNs = handedNs;
    handed.done = done;
    handed.sequence.fetch_add(1);
}

HandedSnapshot ReadHanded() {
    for (;;) {
        uint32_t before = handed.sequence;
        HandedSnapshot s{handed.startFrame, handed.bufferFrames, handed.handedNs, handed.done};
        if ((before & 1) == 0 && handed.sequence == before)
            return s;
    }
}

// Decodes straight into the device buffer; anything that stops the decoder ends the stream, so
// a broken file can never leave the position waiting for frames that will not come.
int64_t DecodeInto(SoundTrack* track, Uint8* out, int64_t capacity) {
    int64_t got = 0;
    while (got < capacity && !decodeDone) {
        size_t bytes = 0;
        int result = mpg123_read(track->decoder, out + got * bytesPerFrame,
                                 size_t(capacity - got) * bytesPerFrame, &bytes);
        got += int64_t(bytes) / bytesPerFrame;
        if (result == MPG123_NEW_FORMAT)
            continue;
        if (result != MPG123_OK || bytes == 0)
            decodeDone = true;
    }
    return got;
}

// Runs on SDL's audio thread with the device lock held.
void FillDevice(void*, Uint8* out, int length) {
    int64_t capacity = length / bytesPerFrame;
    int64_t got = 0;
    if (deviceTrack)
        got = DecodeInto(deviceTrack, out, capacity);
    std::memset(out + got * bytesPerFrame, 0, size_t(length) - size_t(got) * bytesPerFrame);
    PublishHanded(framesHanded, got, NowNs(), decodeDone);
    framesHanded += got;
}

// Heard = what was handed before the current buffer, plus as much of the current buffer as the
// time since it was handed over covers; the clock interpolates between callbacks.
int64_t DeviceHeardFrames(bool& ended) {
    HandedSnapshot s = ReadHanded();
    if (s.handedNs == 0) {
        ended = false;
        return 0;
    }
    int64_t played = std::min(s.bufferFrames, FramesIn(s.handedNs, NowNs(), mixRate));
    ended = s.done && played == s.bufferFrames;
    return s.startFrame + played;
}

int64_t SilentHeardFrames(const SoundTrack* track, bool& ended) {
    int64_t frames = std::min(track->lengthFrames, FramesIn(track->startNs, NowNs(), mixRate));
    ended = frames == track->lengthFrames;
    return frames;
}

bool OpenDevice(int32_t driver) {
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
    return true;
}

void StopTrack(SoundTrack* track) {
    if (!device)
        return;
    SDL_LockAudioDevice(device);
    const bool playing = track == deviceTrack;
    if (playing)
        deviceTrack = nullptr;
    SDL_UnlockAudioDevice(device);
    if (playing)
        SDL_PauseAudioDevice(device, 1);
}

// Opens the decoder with its output fixed to the mix rate, stereo, 16 bits, and reads up to the
// first frame: a file without one is not MP3.
int32_t OpenDecoder(const char* path, mpg123_handle*& decoder) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady)
        return SoundErrorInit;
    decoder = mpg123_new(nullptr, nullptr);
    if (!decoder)
        return SoundErrorMemory;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    if (mpg123_format(decoder, mixRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return SoundErrorFormat;
    if (mpg123_open(decoder, path) != MPG123_OK)
        return SoundErrorFile;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK)
        return SoundErrorFormat;
    return SoundErrorNone;
}

} // namespace

bool SoundBackEndOpen(int32_t newOutput, int32_t driver, int32_t newMixRate) {
    output = newOutput;
    mixRate = newMixRate;
    return output != SoundOutputDevice || OpenDevice(driver);
}

void SoundBackEndClose() {
    if (device == 0)
        return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    deviceTrack = nullptr;
}

int32_t SoundBackEndOpenTrack(const char* path, SoundTrack*& track) {
    mpg123_handle* decoder = nullptr;
    int32_t code = OpenDecoder(path, decoder);
    // The scan reads frame headers only; it gives the exact length for the silent clock.
    off_t length = -1;
    if (code == SoundErrorNone && mpg123_scan(decoder) == MPG123_OK)
        length = mpg123_length(decoder);
    if (code == SoundErrorNone && length < 0)
        code = SoundErrorFormat;
    if (code != SoundErrorNone) {
        mpg123_delete(decoder);
        return code;
    }
    track = new SoundTrack;
    track->decoder = decoder;
    track->lengthFrames = length;
    return SoundErrorNone;
}

void SoundBackEndPlay(SoundTrack* track) {
    if (device) {
        SDL_LockAudioDevice(device);
        deviceTrack = track;
        framesHanded = 0;
        decodeDone = false;
        PublishHanded(0, 0, 0, false);
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
    } else {
        track->startNs = NowNs();
    }
}

int32_t SoundBackEndHeardMs(SoundTrack* track, bool& ended) {
    int64_t frames =
        output == SoundOutputDevice ? DeviceHeardFrames(ended) : SilentHeardFrames(track, ended);
    int64_t ms = frames * 1000 / mixRate;
    return int32_t(std::min<int64_t>(ms, INT32_MAX));
}

// Stopped first, under the device lock: the callback never decodes from a deleted decoder.
void SoundBackEndDeleteTrack(SoundTrack* track) {
    StopTrack(track);
    mpg123_delete(track->decoder);
    delete track;
}

void SoundBackEndSleep(int32_t milliseconds) {
    SDL_Delay(static_cast<Uint32>(milliseconds));
}
