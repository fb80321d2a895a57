// The sound module's rules, the same on every platform: argument checks, error codes, the open
// streams, one stream playing at a time and a position that never goes backwards. The output and
// the decoding are the back end's (SoundBackEnd.h).
#include "platform/Sound.h"

#include "platform/SoundBackEnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

struct SoundStream {
    SoundTrack* track = nullptr;
    // Set by SoundStreamPlay and not cleared again: a stream heard to its end still counts as
    // playing until it is closed.
    bool playing = false;
    int32_t reportedMs = 0; // highest position handed out, so it never goes backwards
    bool ended = false;     // once heard to the end, the position cannot advance again
};

namespace {

// Output and driver are only stored here until SoundInit hands them to the back end; their setters
// refuse once it has succeeded.
int32_t output = SoundOutputDevice;
int32_t driver = 0;
bool initialised = false;
int32_t lastError = SoundErrorNone;
// Holds each stream from its opening to its closing; IsOpen judges handles by this list.
std::vector<SoundStream*> openStreams;
SoundStream* playingStream = nullptr;
SoundClock* installedClock = nullptr;

// Indexed by error code, so the order is fixed and codes without an enumerator keep their place:
// entry 9 must stay "File not found" for SoundErrorFileNotFound.
const char* const errorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device",
    "The output device is already in use and cannot be reused",
    "Playing the sound failed",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware",
    "Error creating hardware sound buffer",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory or resources",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output",
    "Failed to allocate a new channel",
    "Recording is not supported on this machine",
    "Required Mediaplayer codec is not installed",
};

// Records the code and passes the result through, so a check can fail in one return statement.
// Callers returning nullptr name the type, as it would otherwise be deduced as nullptr_t.
template <typename T> T Fail(int32_t code, T result) {
    lastError = code;
    return result;
}

// Compares the pointer without following it, so a null or already closed handle can be refused
// before any field is read.
bool IsOpen(SoundStream* stream) {
    return stream && std::find(openStreams.begin(), openStreams.end(), stream) != openStreams.end();
}

// Reads the back end's position and keeps its highest value; sets stream->ended.
int32_t HeardMs(SoundStream* stream) {
    // Before playback this is the start set by SoundStreamSetTime, or 0; the back end is not
    // asked.
    if (!stream->playing)
        return stream->reportedMs;
    bool heardAll = false;
    const int32_t ms = SoundBackEndHeardMs(stream->track, heardAll);
    // If the back end says 500, then 497, then 510, callers get 500, 500 and 510.
    stream->reportedMs = std::max(stream->reportedMs, ms);
    stream->ended = stream->ended || heardAll;
    return stream->reportedMs;
}

// Leaves the entry in openStreams to the caller: SoundStreamClose erases it beforehand, SoundClose
// clears the whole list after its loop, since erasing inside would invalidate the iteration.
void DeleteStream(SoundStream* stream) {
    SoundBackEndDeleteTrack(stream->track);
    // Frees the one playing slot; otherwise SoundStreamPlay would refuse every later stream.
    if (stream == playingStream)
        playingStream = nullptr;
    delete stream;
}

} // namespace

const char* SoundErrorText(int32_t code) {
    const auto count = static_cast<int32_t>(sizeof errorTexts / sizeof errorTexts[0]);
    if (code < 0 || code >= count)
        return "Unknown error";
    return errorTexts[code];
}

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

bool SoundInit(int32_t mixRate, int32_t maxChannels, uint32_t) {
    if (initialised)
        return Fail(SoundErrorAlreadyInitialized, false);
    // The channel count is only checked, not passed on.
    if (mixRate < 4000 || mixRate > 192000 || maxChannels < 1)
        return Fail(SoundErrorParameter, false);
    // On failure `initialised` stays false, so output and driver can be changed and SoundInit
    // called again.
    if (!SoundBackEndOpen(output, driver, mixRate))
        return Fail(SoundErrorInit, false);
    initialised = true;
    lastError = SoundErrorNone;
    return true;
}

// No back end has a read-ahead buffer to size (the desktop decodes a few seconds ahead, the
// browser the whole file at once); the value is only checked.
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
    // Checked before the back end sees the path, to tell a missing file (or a path through
    // something that is no directory) from one that cannot be reached.
    if (stat(path, &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return Fail<SoundStream*>(missing ? SoundErrorFileNotFound : SoundErrorFile, nullptr);
    }
    if (!S_ISREG(info.st_mode))
        return Fail<SoundStream*>(SoundErrorFile, nullptr);
    SoundTrack* track = nullptr;
    const int32_t code = SoundBackEndOpenTrack(path, track);
    if (code != SoundErrorNone)
        return Fail<SoundStream*>(code, nullptr);
    // Made only once the track is open, so the failures above leave no stream to free.
    auto* stream = new SoundStream;
    stream->track = track;
    openStreams.push_back(stream);
    return stream;
}

bool SoundStreamSetTime(SoundStream* stream, int32_t ms) {
    if (!initialised)
        return Fail(SoundErrorUninitialized, false);
    if (!IsOpen(stream) || ms < 0 || stream->playing)
        return Fail(SoundErrorParameter, false);
    if (!SoundBackEndStartAt(stream->track, ms))
        return Fail(SoundErrorParameter, false);
    // Assigned rather than raised to a maximum: before playback the start may also move back, from
    // 5000 to 2000 say.
    stream->reportedMs = ms;
    return true;
}

int32_t SoundStreamPlay(int32_t channel, SoundStream* stream) {
    if (!initialised)
        return Fail(SoundErrorUninitialized, -1);
    if (!IsOpen(stream) || channel < -1)
        return Fail(SoundErrorParameter, -1);
    // Also refuses the stream that is already playing; the slot is freed by closing, not by
    // reaching the end.
    if (playingStream || stream->playing)
        return Fail(SoundErrorChannel, -1);
    stream->playing = true;
    playingStream = stream;
    SoundBackEndPlay(stream->track);
    // -1 leaves the choice of channel to the module and gives 0; other numbers come back
    // unchanged, so a success is never -1.
    return channel < 0 ? 0 : channel;
}

int32_t SoundStreamGetTime(SoundStream* stream) {
    // The installed clock comes before the checks: with one, neither SoundInit nor an open stream
    // is needed.
    if (installedClock)
        return installedClock->Position();
    if (!initialised)
        return Fail(SoundErrorUninitialized, -1);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, -1);
    return HeardMs(stream);
}

bool SoundStreamEnded(SoundStream* stream) {
    if (installedClock)
        return installedClock->Ended();
    // Failures answer true, so a loop waiting for the end stops.
    if (!initialised)
        return Fail(SoundErrorUninitialized, true);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, true);
    // Called for its side effect: it refreshes `ended`, which would otherwise be as old as the
    // last position query.
    HeardMs(stream);
    return stream->ended;
}

bool SoundStreamClose(SoundStream* stream) {
    if (!initialised)
        return Fail(SoundErrorUninitialized, false);
    if (!IsOpen(stream))
        return Fail(SoundErrorParameter, false);
    // The find cannot miss, as IsOpen has just found the stream.
    openStreams.erase(std::find(openStreams.begin(), openStreams.end(), stream));
    DeleteStream(stream);
    return true;
}

// The output closes even before SoundInit: in the browser the page's Go! click may have made it.
void SoundClose() {
    // Tracks go before the output, the order SoundBackEndClose expects.
    for (SoundStream* stream : openStreams)
        DeleteStream(stream);
    openStreams.clear();
    playingStream = nullptr;
    SoundBackEndClose();
    // Allows a new SoundInit; the chosen output and driver and the last error stay as they were.
    initialised = false;
}

int32_t SoundGetError() {
    return lastError;
}

const char* SoundOutputProblem() {
    return SoundBackEndProblem();
}

// Only the pointer is kept, so the clock must outlive its installation. A StreamClock must not be
// installed: its methods call the functions here, which would call it again without end.
void SetSoundClock(SoundClock* newClock) {
    installedClock = newClock;
}

void SoundSleep(int32_t milliseconds) {
    // Zero and negative times return before the installed clock is told.
    if (milliseconds <= 0)
        return;
    if (installedClock)
        installedClock->Sleep(milliseconds);
    else
        SoundBackEndSleep(milliseconds);
}
