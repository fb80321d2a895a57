// The sound module in the browser: Web Audio decodes the whole MP3 and plays it from one
// source node. The position is what is heard: audio time since the start minus the output
// latency the browser reports. Silent output keeps the same clock on the page's own timer.
#include "platform/Sound.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

struct SoundStream {
    int32_t id = 0; // the page keeps its decoded buffer under this number
    int32_t lengthMs = 0;
    bool playing = false;
    int32_t reportedMs = 0; // highest position handed out, so it never goes backwards
};

namespace {

int32_t output = SoundOutputDevice;
int32_t driver = 0;
bool initialised = false;
int32_t lastError = SoundErrorNone;
int32_t nextStreamId = 1;
std::vector<SoundStream*> openStreams;
SoundStream* playingStream = nullptr;
SoundClock* installedClock = nullptr;

// The page's Go! handler made the AudioContext while the click still counted as a gesture;
// without one (or if the browser keeps it suspended) there is no output device.
// clang-format off
EM_ASYNC_JS(bool, OstrelAudioOpen, (), {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType)
        return false;
    const context = Module.ostrelAudio || (Module.ostrelAudio = new AudioContextType());
    const timeout = new Promise((resolve) => setTimeout(resolve, 2000));
    await Promise.race([ context.resume().catch(() => {}), timeout ]);
    return context.state == 'running';
});
// clang-format on

// Decodes the file's bytes; the length in ms, or -1 when the browser cannot decode them. An
// offline context decodes without an output device.
// clang-format off
EM_ASYNC_JS(int, OstrelAudioDecode, (int id, const uint8_t* data, int size, bool device), {
    const bytes = HEAPU8.slice(data, data + size);
    const context = device ? Module.ostrelAudio : new OfflineAudioContext(2, 1, 44100);
    try {
        const buffer = await context.decodeAudioData(bytes.buffer);
        Module.ostrelSounds = Module.ostrelSounds || {};
        Module.ostrelSounds[id] = {buffer : buffer, source : null, start : 0};
        return Math.floor(buffer.duration * 1000);
    } catch (e) {
        return -1;
    }
});
// clang-format on

// clang-format off
EM_JS(void, OstrelAudioPlay, (int id, bool device), {
    const sound = Module.ostrelSounds[id];
    if (!device) {
        sound.start = performance.now();
        return;
    }
    const context = Module.ostrelAudio;
    sound.source = context.createBufferSource();
    sound.source.buffer = sound.buffer;
    sound.source.connect(context.destination);
    sound.source.start();
    sound.start = context.currentTime;
});
// clang-format on

// clang-format off
EM_JS(double, OstrelAudioHeardMs, (int id, bool device), {
    const sound = Module.ostrelSounds[id];
    if (!device)
        return performance.now() - sound.start;
    const context = Module.ostrelAudio;
    return (context.currentTime - (context.outputLatency || 0) - sound.start) * 1000;
});
// clang-format on

// clang-format off
EM_JS(void, OstrelAudioForget, (int id), {
    const sound = Module.ostrelSounds[id];
    if (sound && sound.source) {
        sound.source.stop();
        sound.source.disconnect();
    }
    delete Module.ostrelSounds[id];
});
// clang-format on

// clang-format off
EM_JS(void, OstrelAudioClose, (), {
    if (Module.ostrelAudio)
        Module.ostrelAudio.close().catch(() => {});
    Module.ostrelAudio = null;
});
// clang-format on

template <typename T> T Fail(int32_t code, T result) {
    lastError = code;
    return result;
}

bool IsOpen(SoundStream* stream) {
    return stream && std::find(openStreams.begin(), openStreams.end(), stream) != openStreams.end();
}

int32_t HeardMs(SoundStream* stream, bool& ended) {
    ended = false;
    if (!stream->playing)
        return 0;
    const double heard = OstrelAudioHeardMs(stream->id, output == SoundOutputDevice);
    const auto ms = static_cast<int32_t>(std::clamp(heard, 0.0, double(stream->lengthMs)));
    stream->reportedMs = std::max(stream->reportedMs, ms);
    ended = stream->reportedMs >= stream->lengthMs;
    return stream->reportedMs;
}

void DeleteStream(SoundStream* stream) {
    OstrelAudioForget(stream->id);
    if (stream == playingStream)
        playingStream = nullptr;
    delete stream;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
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

// The browser mixes at its own rate; the requested one is only checked.
bool SoundInit(int32_t mixRate, int32_t maxChannels, uint32_t) {
    if (initialised)
        return Fail(SoundErrorAlreadyInitialized, false);
    if (mixRate < 4000 || mixRate > 192000 || maxChannels < 1)
        return Fail(SoundErrorParameter, false);
    if (output == SoundOutputDevice && (driver != 0 || !OstrelAudioOpen()))
        return Fail(SoundErrorInit, false);
    initialised = true;
    lastError = SoundErrorNone;
    return true;
}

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
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return Fail<SoundStream*>(missing ? SoundErrorFileNotFound : SoundErrorFile, nullptr);
    }
    std::vector<uint8_t> bytes;
    if (!S_ISREG(info.st_mode) || !ReadWholeFile(path, bytes))
        return Fail<SoundStream*>(SoundErrorFile, nullptr);
    const int32_t id = nextStreamId++;
    const int32_t lengthMs = bytes.empty() ? -1
                                           : OstrelAudioDecode(id, bytes.data(), int(bytes.size()),
                                                               output == SoundOutputDevice);
    if (lengthMs < 0)
        return Fail<SoundStream*>(SoundErrorFormat, nullptr);
    auto* stream = new SoundStream;
    stream->id = id;
    stream->lengthMs = lengthMs;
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
    OstrelAudioPlay(stream->id, output == SoundOutputDevice);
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
    return HeardMs(stream, ended);
}

bool SoundStreamEnded(SoundStream* stream) {
    if (installedClock)
        return installedClock->Ended();
    if (!initialised)
        return Fail(SoundErrorUninitialized, true);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, true);
    bool ended = false;
    HeardMs(stream, ended);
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

// The page's AudioContext closes even before SoundInit: the Go! click may have made it.
void SoundClose() {
    if (!initialised) {
        OstrelAudioClose();
        return;
    }
    for (SoundStream* stream : openStreams)
        DeleteStream(stream);
    openStreams.clear();
    playingStream = nullptr;
    OstrelAudioClose();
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
        emscripten_sleep(static_cast<unsigned>(milliseconds));
}
