#include "platform/Sound.h"

#include <SDL.h>
#include <mpg123.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

struct SoundStream {
    mpg123_handle* decoder = nullptr;
    int64_t lengthFrames = 0; // from the scan; silent playback stops there
    bool playing = false;
    int64_t startNs = 0;        // silent output: monotonic time playback started
    int64_t reportedFrames = 0; // highest position handed out, so it never goes backwards
};

namespace {

constexpr int32_t bytesPerFrame = 4; // stereo, signed 16-bit
constexpr int32_t deviceBufferFrames = 1024;

int32_t output = SoundOutputDevice;
int32_t driver = 0;
bool initialised = false;
int32_t mixRate = 44100;
int32_t lastError = SoundErrorNone;
SDL_AudioDeviceID device = 0;
std::vector<SoundStream*> openStreams;
SoundStream* playingStream = nullptr;
SoundClock* installedClock = nullptr;

// Touched by the audio callback, and by the main thread only under SDL_LockAudioDevice.
SoundStream* deviceStream = nullptr;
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

template <typename T> T Fail(int32_t code, T result) {
    lastError = code;
    return result;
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
int64_t DecodeInto(SoundStream* stream, Uint8* out, int64_t capacity) {
    int64_t got = 0;
    while (got < capacity && !decodeDone) {
        size_t bytes = 0;
        int result = mpg123_read(stream->decoder, out + got * bytesPerFrame,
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
    if (deviceStream)
        got = DecodeInto(deviceStream, out, capacity);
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

int64_t SilentHeardFrames(const SoundStream* stream, bool& ended) {
    int64_t frames = std::min(stream->lengthFrames, FramesIn(stream->startNs, NowNs(), mixRate));
    ended = frames == stream->lengthFrames;
    return frames;
}

int64_t HeardFrames(SoundStream* stream, bool& ended) {
    ended = false;
    if (!stream->playing)
        return 0;
    int64_t frames =
        output == SoundOutputDevice ? DeviceHeardFrames(ended) : SilentHeardFrames(stream, ended);
    stream->reportedFrames = std::max(stream->reportedFrames, frames);
    return stream->reportedFrames;
}

bool IsOpen(SoundStream* stream) {
    return stream && std::find(openStreams.begin(), openStreams.end(), stream) != openStreams.end();
}

bool OpenDevice() {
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

void CloseDevice() {
    if (device == 0)
        return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    deviceStream = nullptr;
}

void StopStream(SoundStream* stream) {
    if (stream != playingStream)
        return;
    if (device) {
        SDL_LockAudioDevice(device);
        deviceStream = nullptr;
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 1);
    }
    playingStream = nullptr;
}

void DeleteStream(SoundStream* stream) {
    StopStream(stream);
    mpg123_delete(stream->decoder);
    delete stream;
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

bool SoundSetOutput(int32_t newOutput) {
    if (initialised)
        return Fail(SoundErrorAlreadyInitialized, false);
    if (newOutput != SoundOutputNone && newOutput != SoundOutputDevice)
        return Fail(SoundErrorParameter, false);
    output = newOutput;
    return true;
}

bool SoundSetDriver(int32_t newDriver) {
    if (initialised)
        return Fail(SoundErrorAlreadyInitialized, false);
    if (newDriver < 0)
        return Fail(SoundErrorParameter, false);
    driver = newDriver;
    return true;
}

bool SoundInit(int32_t newMixRate, int32_t maxChannels, uint32_t) {
    if (initialised)
        return Fail(SoundErrorAlreadyInitialized, false);
    if (newMixRate < 4000 || newMixRate > 192000 || maxChannels < 1)
        return Fail(SoundErrorParameter, false);
    mixRate = newMixRate;
    if (output == SoundOutputDevice && !OpenDevice())
        return Fail(SoundErrorInit, false);
    initialised = true;
    lastError = SoundErrorNone;
    return true;
}

// Decoding happens in the device callback, a buffer at a time, so there is no read-ahead
// buffer to size; the value is only checked.
bool SoundStreamSetBufferSize(int32_t milliseconds) {
    if (milliseconds <= 0)
        return Fail(SoundErrorParameter, false);
    return true;
}

SoundStream* SoundStreamOpenFile(const char* path, uint32_t, int32_t) {
    if (!initialised)
        return Fail<SoundStream*>(SoundErrorUninitialized, nullptr);
    if (!path)
        return Fail<SoundStream*>(SoundErrorParameter, nullptr);
    struct stat info {};
    if (stat(path, &info) != 0) {
        bool missing = errno == ENOENT || errno == ENOTDIR;
        return Fail<SoundStream*>(missing ? SoundErrorFileNotFound : SoundErrorFile, nullptr);
    }
    if (!S_ISREG(info.st_mode))
        return Fail<SoundStream*>(SoundErrorFile, nullptr);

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
        return Fail<SoundStream*>(code, nullptr);
    }
    auto* stream = new SoundStream;
    stream->decoder = decoder;
    stream->lengthFrames = length;
    openStreams.push_back(stream);
    return stream;
}

int32_t SoundStreamPlay(int32_t channel, SoundStream* stream) {
    if (!initialised)
        return Fail(SoundErrorUninitialized, -1);
    if (!IsOpen(stream) || channel < -1)
        return Fail(SoundErrorParameter, -1);
    if (playingStream || stream->playing)
        return Fail(SoundErrorChannel, -1);
    stream->playing = true;
    playingStream = stream;
    if (device) {
        SDL_LockAudioDevice(device);
        deviceStream = stream;
        framesHanded = 0;
        decodeDone = false;
        PublishHanded(0, 0, 0, false);
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
    } else {
        stream->startNs = NowNs();
    }
    return channel < 0 ? 0 : channel;
}

int32_t SoundStreamGetTime(SoundStream* stream) {
    if (installedClock)
        return installedClock->Position();
    if (!initialised)
        return Fail(SoundErrorUninitialized, -1);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, -1);
    bool ended = false;
    int64_t ms = HeardFrames(stream, ended) * 1000 / mixRate;
    return int32_t(std::min<int64_t>(ms, INT32_MAX));
}

bool SoundStreamEnded(SoundStream* stream) {
    if (installedClock)
        return installedClock->Ended();
    if (!initialised)
        return Fail(SoundErrorUninitialized, true);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, true);
    bool ended = false;
    HeardFrames(stream, ended);
    return ended;
}

bool SoundStreamClose(SoundStream* stream) {
    if (!initialised)
        return Fail(SoundErrorUninitialized, false);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, false);
    openStreams.erase(std::find(openStreams.begin(), openStreams.end(), stream));
    DeleteStream(stream);
    return true;
}

void SoundClose() {
    if (!initialised)
        return;
    CloseDevice(); // no callback runs after this, so the streams are ours alone
    for (SoundStream* stream : openStreams)
        DeleteStream(stream);
    openStreams.clear();
    playingStream = nullptr;
    initialised = false;
}

int32_t SoundGetError() {
    return lastError;
}

void SetSoundClock(SoundClock* newClock) {
    installedClock = newClock;
}

void SoundSleep(int32_t milliseconds) {
    if (milliseconds <= 0)
        return;
    if (installedClock)
        installedClock->Sleep(milliseconds);
    else
        SDL_Delay(static_cast<Uint32>(milliseconds));
}
