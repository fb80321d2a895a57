// The browser's sound back end: Web Audio decodes the whole MP3 and plays it from one
// source node. The position is what is heard: audio time since the start minus the output
// latency the browser reports. Silent output keeps the same clock on the page's own timer and
// decodes nothing: the length it ends at comes from the frame headers.
#include "platform/Mp3Length.h"
#include "platform/Sound.h"
#include "platform/SoundBackEnd.h"
#include "platform/SoundWeb.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

struct SoundTrack {
    int32_t id = 0; // the page keeps its decoded buffer under this number
    int32_t lengthMs = 0;
};

namespace {

int32_t output = SoundOutputDevice;
int32_t nextTrackId = 1;

// The back end's AudioContext, made or resumed by the page's click on the element while the
// click still counts as a user gesture (when the check box is checked).
// clang-format off
EM_JS(void, OstrelAudioStartOnClick, (const char* element, const char* checkBox), {
    const target = UTF8ToString(element);
    const box = UTF8ToString(checkBox);
    // Caught on the way down, before the element's own handler: that one may end the dialog
    // and take the check box away.
    window.addEventListener('click', (event) => {
        const check = document.getElementById(box);
        if (event.target.id != target || !check || !check.checked)
            return;
        const AudioContextType = window.AudioContext || window.webkitAudioContext;
        if (AudioContextType && !Module.ostrelAudio)
            Module.ostrelAudio = new AudioContextType();
        if (Module.ostrelAudio)
            Module.ostrelAudio.resume().catch(() => {});
    }, {capture : true});
});
// clang-format on

// Without a context from the click (or if the browser keeps it suspended) there is no output
// device.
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

// Decodes the file's bytes for the output device; the length in ms, or -1 when the browser
// cannot decode them.
// clang-format off
EM_ASYNC_JS(int, OstrelAudioDecode, (int id, const uint8_t* data, int size), {
    const bytes = HEAPU8.slice(data, data + size);
    const context = Module.ostrelAudio;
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

// A track of silent output: no buffer, only its start time.
// clang-format off
EM_JS(void, OstrelAudioSilentTrack, (int id), {
    Module.ostrelSounds = Module.ostrelSounds || {};
    Module.ostrelSounds[id] = {buffer : null, source : null, start : 0};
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

// The length in ms: decoded by the browser for the device, read from the frame headers for
// silent output; -1 when the bytes are no MP3.
int32_t TrackLengthMs(int32_t id, const std::vector<uint8_t>& bytes) {
    if (output == SoundOutputDevice)
        return bytes.empty() ? -1 : OstrelAudioDecode(id, bytes.data(), int(bytes.size()));
    Mp3Length length;
    if (!Mp3LengthRead(bytes.data(), bytes.size(), length))
        return -1;
    OstrelAudioSilentTrack(id);
    return int32_t(std::min<int64_t>(Mp3LengthMs(length), INT32_MAX));
}

} // namespace

// The browser mixes at its own rate; the requested one is only checked.
bool SoundBackEndOpen(int32_t newOutput, int32_t driver, int32_t) {
    output = newOutput;
    return output != SoundOutputDevice || (driver == 0 && OstrelAudioOpen());
}

void SoundBackEndClose() {
    OstrelAudioClose();
}

int32_t SoundBackEndOpenTrack(const char* path, SoundTrack*& track) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return SoundErrorFile;
    const int32_t id = nextTrackId++;
    const int32_t lengthMs = TrackLengthMs(id, bytes);
    if (lengthMs < 0)
        return SoundErrorFormat;
    track = new SoundTrack;
    track->id = id;
    track->lengthMs = lengthMs;
    return SoundErrorNone;
}

void SoundBackEndPlay(SoundTrack* track) {
    OstrelAudioPlay(track->id, output == SoundOutputDevice);
}

int32_t SoundBackEndHeardMs(SoundTrack* track, bool& ended) {
    const double heard = OstrelAudioHeardMs(track->id, output == SoundOutputDevice);
    const auto ms = static_cast<int32_t>(std::clamp(heard, 0.0, double(track->lengthMs)));
    ended = ms >= track->lengthMs;
    return ms;
}

void SoundBackEndDeleteTrack(SoundTrack* track) {
    OstrelAudioForget(track->id);
    delete track;
}

void SoundBackEndSleep(int32_t milliseconds) {
    emscripten_sleep(static_cast<unsigned>(milliseconds));
}

void SoundStartOnClick(const char* elementId, const char* checkBoxId) {
    OstrelAudioStartOnClick(elementId, checkBoxId);
}
