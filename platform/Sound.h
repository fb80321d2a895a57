// The music stream and its playback position: the presentation's only clock.
// Our own small sound module: the rules here, the decoding and output in a back end per platform.
#pragma once

#include <cstdint>

enum SoundOutput : int32_t {
    SoundOutputNone = 0,   // silent: no device, the position follows a monotonic clock
    SoundOutputDevice = 1, // audible: the platform's audio output (sound server, SDL, Web Audio)
};

// The rate start-up opens the output at; an output keeps the rate it was opened with.
constexpr int32_t soundMixRate = 44100;

enum SoundErrorCode : int32_t {
    SoundErrorNone = 0,
    SoundErrorAlreadyInitialized = 1,
    SoundErrorUninitialized = 2,
    SoundErrorInit = 3,
    SoundErrorPlay = 5,
    SoundErrorFileNotFound = 9,
    SoundErrorFormat = 10,
    SoundErrorFile = 11,
    SoundErrorMemory = 12,
    SoundErrorParameter = 14,
    SoundErrorChannel = 16,
};

// The fixed text of a code, as the start-up's report shows it; "Unknown error" for others.
const char* SoundErrorText(int32_t code);

struct SoundStream;

// Calls in the order start-up makes them; results as the start-up table reads them.
// A failed call leaves its code for SoundGetError; a successful SoundInit clears it.
// Output and driver are chosen before SoundInit (driver 0: the default device; on the desktop
// another number is one of SDL's devices). One stream plays at a time. SoundClose also closes
// the streams still open. Call from one thread only.
bool SoundSetOutput(int32_t output);
bool SoundSetDriver(int32_t driver);
bool SoundInit(int32_t mixRate, int32_t maxChannels, uint32_t flags);
bool SoundStreamSetBufferSize(int32_t milliseconds);
SoundStream* SoundStreamOpenFile(const char* path, uint32_t mode, int32_t length);
// Before SoundStreamPlay: playback will begin `ms` into the stream, decoded from there. Refused
// (SoundErrorParameter) when negative, past the stream's end, once playing, or where the platform
// cannot begin there.
bool SoundStreamSetTime(SoundStream* stream, int32_t ms);
int32_t SoundStreamPlay(int32_t channel, SoundStream* stream);
// Playback position in ms from the stream's start: what is heard, not what was decoded.
// Never goes backwards; before playback starts, where it will begin (0 unless set); -1 on
// failure.
int32_t SoundStreamGetTime(SoundStream* stream);
// True once playback has reached the end of the stream, so the position will not advance again;
// also true on failure, where the position cannot advance either.
bool SoundStreamEnded(SoundStream* stream);
bool SoundStreamClose(SoundStream* stream);
void SoundClose();
int32_t SoundGetError();
// After a failed SoundInit: why the output could not be had, when there is more to say than the
// code (an output named in OSTREL_AUDIO that this system lacks, or that did not open); else
// nullptr.
const char* SoundOutputProblem();

// Test and capture seam: when a clock is installed, SoundStreamGetTime and SoundStreamEnded
// read it instead of the real playback position.
struct SoundClock {
    virtual ~SoundClock() = default;
    virtual int32_t Position() = 0;
    virtual bool Ended() { return false; }
    // Time passing while the caller sleeps; a scripted position does not follow real time.
    virtual void Sleep(int32_t milliseconds) { (void)milliseconds; }
};
void SetSoundClock(SoundClock* clock); // nullptr restores the real position

// Sleeps about this long in the position's time: real time, or the installed clock's Sleep.
void SoundSleep(int32_t milliseconds);

// The playing stream as a clock, as the frame loops read it: its position (or the installed
// clock's), its end, and sleeping in its time.
struct StreamClock : SoundClock {
    SoundStream* stream = nullptr;
    int32_t Position() override { return SoundStreamGetTime(stream); }
    bool Ended() override { return SoundStreamEnded(stream); }
    void Sleep(int32_t milliseconds) override { SoundSleep(milliseconds); }
};
