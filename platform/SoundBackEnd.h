// What the sound module asks of a platform: an output, tracks decoded from files, and the
// position heard of the one playing. The module checks every call's arguments and keeps the
// streams, the error code and the clock seam; a back end sees only calls that passed them.
#pragma once

#include <cstdint>

struct SoundTrack; // defined by each back end

// Opens the output chosen by SoundSetOutput; false when the device cannot be had.
bool SoundBackEndOpen(int32_t output, int32_t driver, int32_t mixRate);
// Closes the output; also called when SoundBackEndOpen never was, and after every track is gone.
void SoundBackEndClose();
// Opens the track in a regular file: SoundErrorNone and the track, or the error code.
int32_t SoundBackEndOpenTrack(const char* path, SoundTrack*& track);
// Playback of the track, not yet started, will begin `ms` into it; false when the track is
// shorter or this back end cannot begin there.
bool SoundBackEndStartAt(SoundTrack* track, int32_t ms);
void SoundBackEndPlay(SoundTrack* track);
// Ms heard of the playing track from the track's own start; ended once all of it has been heard. It
// may step back a little between calls: the module never hands out a lower position.
int32_t SoundBackEndHeardMs(SoundTrack* track, bool& ended);
// Stops the track first if it is playing.
void SoundBackEndDeleteTrack(SoundTrack* track);
void SoundBackEndSleep(int32_t milliseconds);
// Why the last SoundBackEndOpen failed, when it can say more than the code; else nullptr.
const char* SoundBackEndProblem();
