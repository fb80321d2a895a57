// The browser's sound back end: Web Audio decodes the MP3 and plays it from a source node
// (two in turn for a long file: its first part, then the whole). The position is what is heard:
// audio time since the start minus the output latency the browser reports. Silent output keeps the
// same clock on the page's own timer and decodes nothing: the length it ends at comes from the
// frame headers.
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
    int32_t fromMs = 0; // where it starts playing: its position until then
};

namespace {

int32_t output = SoundOutputDevice;
int32_t nextTrackId = 1;
int32_t startMs = 0;   // where the next track starts playing (SoundStartFrom)
int32_t playingId = 0; // the track SoundBackEndPlay started last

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
EM_JS(bool, OstrelAudioOpen, (), {
    return Asyncify.handleSleep((wakeUp) => ostrelResume((async () => {
        const AudioContextType = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextType)
            return false;
        const context = Module.ostrelAudio || (Module.ostrelAudio = new AudioContextType());
        const timeout = new Promise((resolve) => setTimeout(resolve, 2000));
        await Promise.race([ context.resume().catch(() => {}), timeout ]);
        return context.state == 'running';
    })(), wakeUp));
});
// clang-format on

// Starts decoding a file for the output device: a long file's first part only, which decodes in
// a fraction of the time of the whole, or a short file whole. Begun ahead, this runs beside the
// loading of the pictures. Nothing without an output.
// clang-format off
EM_JS(void, OstrelAudioStartDecodes, (const char* file, const uint8_t* data, int size, int headerMs), {
    const context = Module.ostrelAudio;
    if (!context)
        return;
    const bytes = HEAPU8.slice(data, data + size);
    const firstPartMs = 30000;
    const decodes = {bytes : bytes, first : null, whole : null};
    decodes.decode = (part) => context.decodeAudioData(part.buffer).then((b) => b, () => null);
    if (headerMs > 2 * firstPartMs)
        decodes.first = decodes.decode(bytes.slice(0, Math.ceil(size * firstPartMs / headerMs)));
    else
        decodes.whole = decodes.decode(bytes);
    Module.ostrelDecodes = Module.ostrelDecodes || {};
    Module.ostrelDecodes[UTF8ToString(file)] = decodes;
});
// clang-format on

// clang-format off
EM_JS(bool, OstrelAudioDecodesStarted, (const char* file), {
    return !!(Module.ostrelDecodes && Module.ostrelDecodes[UTF8ToString(file)]);
});
// clang-format on

// Opens a file whose decode has started: the length in ms, or -1 when the browser cannot decode
// it. A long file plays first from its first part; the whole takes over once it is decoded, from
// the same sample on: both decodes start at the file's start, so their samples agree.
// clang-format off
EM_JS(int, OstrelAudioDecode, (int id, const char* file, int headerMs, int fromMs), {
    return Asyncify.handleSleep((wakeUp) => ostrelResume((async () => {
        const context = Module.ostrelAudio;
        const path = UTF8ToString(file);
        const decodes = Module.ostrelDecodes[path];
        delete Module.ostrelDecodes[path];
        let first = await decodes.first;
        // A start the first part does not hold, with time to spare for the whole's decode, plays
        // from the whole.
        if (first && fromMs > 0 && fromMs + 20000 > first.duration * 1000)
            first = null;
        // The whole decodes while the first part plays, or in its place when that one failed.
        decodes.whole = decodes.whole || decodes.decode(decodes.bytes);
        const buffer = first || await decodes.whole;
        if (!buffer)
            return -1;
        const sound = {buffer : buffer, source : null, start : 0, output : null, fromMs : 0};
        Module.ostrelSounds = Module.ostrelSounds || {};
        Module.ostrelSounds[id] = sound;
        if (!first)
            return Math.floor(buffer.duration * 1000);
        // The whole takes over 100 ms ahead, on a sample boundary: the first part's node stops
        // where the new one starts, at the same sample of the music.
        decodes.whole.then((complete) => {
            if (!complete || Module.ostrelSounds[id] !== sound || context.state == 'closed')
                return;
            if (sound.source) {
                const rate = complete.sampleRate;
                let offset = Math.ceil((context.currentTime + 0.1 - sound.start) * rate);
                const frames = () => [sound.fromFrame + offset, sound.startFrame + offset];
                while (!Module.ostrelExactFrames(rate, frames()))
                    ++offset;
                const next = context.createBufferSource();
                next.buffer = complete;
                next.connect(sound.output);
                const at = (sound.startFrame + offset) / rate;
                next.start(at, (sound.fromFrame + offset) / rate);
                sound.source.stop(at);
                sound.source = next;
            }
            sound.buffer = complete;
        });
        return headerMs;
    })(), wakeUp));
});
// clang-format on

// The browser finds the sample a start time or an offset stands for as seconds x rate; where
// that is not a whole number it plays between samples, interpolated. Frames whose seconds give
// them back exactly keep the samples as decoded.
// clang-format off
EM_JS(void, OstrelAudioDefineExactFrames, (), {
    Module.ostrelExactFrames = (rate, frames) => frames.every((frame) => (frame / rate) * rate === frame);
});
// clang-format on

// The heard position of a sound in ms: audio time since its start minus the output latency, or
// for silent output the page's time since its start, standing while paused. Firefox's first read
// of outputLatency can deadlock its audio for good (the page's thread holds the audio graph's lock
// while it asks the sound server, whose thread waits for an audio callback that needs that lock):
// there the latency is not read, and the position is the audio rendered, ahead of what is heard
// by the output latency.
// clang-format off
EM_JS(void, OstrelAudioDefineHeardMs, (), {
    const latencySafe = !navigator.userAgent.includes('Firefox/');
    Module.ostrelLatencySafe = latencySafe;
    Module.ostrelOutputLatency = (context) => latencySafe ? (context.outputLatency || 0) : 0;
    Module.ostrelHeardMs = (sound) => {
        if (sound.held)
            return sound.fromMs;
        // No ?? here: the release build's minifier drops the brackets around it.
        if (!sound.source)
            return (sound.pausedAt != null ? sound.pausedAt : performance.now()) - sound.start;
        const context = Module.ostrelAudio;
        return (context.currentTime - Module.ostrelOutputLatency(context) - sound.start) * 1000 +
               sound.fromMs;
    };
});
// clang-format on

// Whether a playing track's position is ahead of what is heard by an output latency never read.
// clang-format off
EM_JS(int, OstrelAudioLatencyUnread, (), {
    const sounds = Module.ostrelSounds || {};
    return !Module.ostrelLatencySafe && Object.values(sounds).some((sound) => sound.source) ? 1 : 0;
});
// clang-format on

// A track of silent output: no buffer, only its start time.
// clang-format off
EM_JS(void, OstrelAudioSilentTrack, (int id), {
    Module.ostrelSounds = Module.ostrelSounds || {};
    Module.ostrelSounds[id] = {buffer : null, source : null, start : 0, fromMs : 0};
});
// clang-format on

// The device's track starts on the first sample boundary 50 ms ahead, so that its start, and
// with it the sample a later take-over starts from, is exact. The program then lets the page's
// task end: Firefox hands the start to its audio thread only then, and the first frame, run in
// the same task, could hold it past its time; the source then starts late, off the clock, and
// the take-over jumps. A track started at `fromMs` plays from the sample there, and its position
// counts on from it.
// clang-format off
EM_JS(void, OstrelAudioDefineStart, (), {
    Module.ostrelStartSound = (sound, wakeUp) => {
        sound.held = false;
        if (!sound.buffer) {
            sound.start = performance.now() - sound.fromMs;
            setTimeout(wakeUp, 0);
            return;
        }
        const context = Module.ostrelAudio;
        const rate = sound.buffer.sampleRate;
        let frame = Math.ceil((context.currentTime + 0.05) * rate);
        while (!Module.ostrelExactFrames(rate, [frame]))
            ++frame;
        sound.startFrame = frame;
        sound.start = frame / rate;
        sound.output = context.createGain();
        sound.output.connect(context.destination);
        sound.source = context.createBufferSource();
        sound.source.buffer = sound.buffer;
        sound.source.connect(sound.output);
        sound.source.start(sound.start, sound.fromFrame / rate);
        setTimeout(wakeUp, 0);
    };
});
// clang-format on

// A track with a start offset is held there, its position standing at the offset, until
// OstrelAudioRelease: the steps before the offset run first, muted, and take seconds.
// clang-format off
EM_JS(void, OstrelAudioPlay, (int id, int fromMs), {
    const sound = Module.ostrelSounds[id];
    sound.fromFrame = 0;
    sound.fromMs = fromMs;
    if (sound.buffer) {
        const rate = sound.buffer.sampleRate;
        let from = Math.round(fromMs * rate / 1000);
        while (!Module.ostrelExactFrames(rate, [from]))
            ++from;
        sound.fromFrame = from;
        sound.fromMs = from / rate * 1000;
    }
    sound.held = fromMs > 0;
    if (sound.held)
        return;
    if (!sound.buffer) {
        sound.start = performance.now();
        return;
    }
    return Asyncify.handleSleep((wakeUp) => Module.ostrelStartSound(sound, wakeUp));
});
// clang-format on

// clang-format off
EM_JS(bool, OstrelAudioHeld, (int id), {
    const sound = (Module.ostrelSounds || {})[id];
    return !!(sound && sound.held);
});
// clang-format on

// Always awaits, so that the program resumes here whatever the track's state is by then. The
// start waits for a task of its own: Firefox's audio time stands while a task runs, and after the
// seconds of muted steps it would place the start that far in the past.
// clang-format off
EM_JS(void, OstrelAudioRelease, (int id), {
    return Asyncify.handleSleep((wakeUp) => setTimeout(() => {
        const sound = (Module.ostrelSounds || {})[id];
        if (sound && sound.held)
            Module.ostrelStartSound(sound, wakeUp);
        else
            wakeUp();
    }, 0));
});
// clang-format on

// Interruptions pause the show, never end it. The page hidden, or its sound suspended or
// interrupted by the browser or the system, holds the clock: the context stands still (the page
// suspends it itself when hidden, and resumes it when shown again), the silent clock keeps the
// time it stood still. Where the browser wants a gesture to resume, "Tap to continue" asks for
// one. The screen is kept awake meanwhile (the lock is taken again when the page is shown; the
// browser drops it when the page is hidden).
// clang-format off
EM_JS(void, OstrelPauseWatch, (int id, bool device), {
    const sound = Module.ostrelSounds[id];
    const context = device ? Module.ostrelAudio : null;
    const tap = document.getElementById('continue');
    const watch = {paused : false, byPage : false, lock : null, sound : sound};
    Module.ostrelPause = watch;
    const hidden = () => document.visibilityState == 'hidden';
    const stopped = () => !!context && (context.state == 'suspended' || context.state == 'interrupted');
    const lock = () => {
        if (!navigator.wakeLock || watch.lock || hidden() || Module.ostrelPause !== watch)
            return;
        watch.lock = 'asked';
        navigator.wakeLock.request('screen').then((sentinel) => {
            if (Module.ostrelPause !== watch) {
                sentinel.release().catch(() => {});
                return;
            }
            watch.lock = sentinel;
            sentinel.addEventListener('release', () => {
                if (watch.lock === sentinel)
                    watch.lock = null;
            });
        }, () => { watch.lock = null; });
    };
    watch.update = () => {
        if (Module.ostrelPause !== watch)
            return;
        const paused = hidden() || stopped();
        if (!context && paused != watch.paused) {
            const now = performance.now();
            if (paused)
                sound.pausedAt = now;
            else {
                sound.start += now - sound.pausedAt;
                sound.pausedAt = null;
            }
        }
        watch.paused = paused;
        if (context && hidden() && context.state == 'running') {
            watch.byPage = true;
            context.suspend().catch(() => {});
        } else if (context && !hidden() && watch.byPage && stopped()) {
            watch.byPage = false;
            context.resume().catch(() => {});
        }
        tap.hidden = !(context && !hidden() && stopped());
        lock();
    };
    watch.stop = () => {
        document.removeEventListener('visibilitychange', watch.update);
        if (context)
            context.removeEventListener('statechange', watch.update);
        tap.hidden = true;
        tap.onclick = null;
        if (watch.lock && watch.lock.release)
            watch.lock.release().catch(() => {});
        watch.lock = null;
        if (Module.ostrelPause === watch)
            Module.ostrelPause = null;
    };
    tap.onclick = () => {
        if (context)
            context.resume().catch(() => {});
    };
    document.addEventListener('visibilitychange', watch.update);
    if (context)
        context.addEventListener('statechange', watch.update);
    watch.update();
});
// clang-format on

// clang-format off
EM_JS(bool, OstrelPaused, (), { return !!(Module.ostrelPause && Module.ostrelPause.paused); });
// clang-format on

// clang-format off
EM_JS(double, OstrelAudioHeardMs, (int id), { return Module.ostrelHeardMs(Module.ostrelSounds[id]); });
// clang-format on

// clang-format off
EM_JS(void, OstrelAudioForget, (int id), {
    const sound = Module.ostrelSounds[id];
    if (Module.ostrelPause && Module.ostrelPause.sound === sound)
        Module.ostrelPause.stop();
    if (sound && sound.source) {
        sound.source.stop();
        sound.source.disconnect();
        sound.output.disconnect();
    }
    delete Module.ostrelSounds[id];
});
// clang-format on

// clang-format off
EM_JS(void, OstrelAudioClose, (), {
    if (Module.ostrelPause)
        Module.ostrelPause.stop();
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

// The length in ms from the frame headers; -1 when the bytes are no MP3.
int32_t HeaderLengthMs(const std::vector<uint8_t>& bytes) {
    Mp3Length length;
    if (!Mp3LengthRead(bytes.data(), bytes.size(), length))
        return -1;
    return int32_t(std::min<int64_t>(Mp3LengthMs(length), INT32_MAX));
}

void StartDecodes(const char* path, const std::vector<uint8_t>& bytes, int32_t headerMs) {
    OstrelAudioStartDecodes(path, bytes.data(), int(bytes.size()), headerMs);
}

// The length in ms: decoded by the browser for the device, read from the frame headers for
// silent output; -1 when the bytes are no MP3.
int32_t TrackLengthMs(int32_t id, const char* path, const std::vector<uint8_t>& bytes) {
    const int32_t headerMs = HeaderLengthMs(bytes);
    if (output == SoundOutputDevice) {
        if (bytes.empty())
            return -1;
        if (!OstrelAudioDecodesStarted(path))
            StartDecodes(path, bytes, headerMs);
        return OstrelAudioDecode(id, path, headerMs, startMs);
    }
    if (headerMs >= 0)
        OstrelAudioSilentTrack(id);
    return headerMs;
}

} // namespace

// The browser mixes at its own rate; the requested one is only checked.
bool SoundBackEndOpen(int32_t newOutput, int32_t driver, int32_t) {
    OstrelAudioDefineExactFrames();
    OstrelAudioDefineHeardMs();
    OstrelAudioDefineStart();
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
    const int32_t lengthMs = TrackLengthMs(id, path, bytes);
    if (lengthMs < 0)
        return SoundErrorFormat;
    track = new SoundTrack;
    track->id = id;
    track->lengthMs = lengthMs;
    track->fromMs = std::min(startMs, lengthMs);
    return SoundErrorNone;
}

// Playback begins only at the start here: the page sets its own start in its script.
bool SoundBackEndStartAt(SoundTrack*, int32_t ms) {
    return ms == 0;
}

void SoundBackEndPlay(SoundTrack* track) {
    OstrelAudioPlay(track->id, startMs);
    playingId = track->id;
    OstrelPauseWatch(track->id, output == SoundOutputDevice);
}

int32_t SoundBackEndHeardMs(SoundTrack* track, bool& ended) {
    const double heard = OstrelAudioHeardMs(track->id);
    const auto ms =
        static_cast<int32_t>(std::clamp(heard, double(track->fromMs), double(track->lengthMs)));
    ended = ms >= track->lengthMs;
    return ms;
}

void SoundBackEndDeleteTrack(SoundTrack* track) {
    OstrelAudioForget(track->id);
    delete track;
}

// The browser has one output, Web Audio.
const char* SoundBackEndProblem() {
    return nullptr;
}

void SoundBackEndSleep(int32_t milliseconds) {
    emscripten_sleep(static_cast<unsigned>(milliseconds));
}

void SoundStartOnClick(const char* elementId, const char* checkBoxId) {
    OstrelAudioStartOnClick(elementId, checkBoxId);
}

bool SoundPaused() {
    return OstrelPaused();
}

bool SoundLatencyUnread() {
    return OstrelAudioLatencyUnread() != 0;
}

void SoundStartDecoding(const char* path) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes) && !bytes.empty())
        StartDecodes(path, bytes, HeaderLengthMs(bytes));
}

void SoundStartFrom(int32_t ms) {
    startMs = ms;
}

bool SoundStartHeld() {
    return OstrelAudioHeld(playingId);
}

void SoundReleaseStart() {
    OstrelAudioRelease(playingId);
}
