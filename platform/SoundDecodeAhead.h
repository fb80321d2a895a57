// The desktop's music decoded ahead of the output on a thread of its own, into a ring of a few
// seconds: an output's real-time thread only copies samples that are already there.
#pragma once

#include <cstdint>

struct SoundDecodeAhead;

constexpr int32_t soundBytesPerFrame = 4; // stereo, signed 16-bit, the machine's byte order

// Opens an MP3 file decoded to the mix rate, stereo, 16 bits, and reads up to its first frame:
// SoundErrorNone and the decoder, or the error code (a file without a frame is not MP3).
int32_t SoundDecodeAheadOpen(const char* path, int32_t mixRate, SoundDecodeAhead*& decoder);
// The track's exact length in frames, from a scan of the frame headers.
int64_t SoundDecodeAheadLength(const SoundDecodeAhead* decoder);
// Before SoundDecodeAheadStart: decoding begins at `frame` (at most the length) instead of 0;
// false when the decoder cannot go there.
bool SoundDecodeAheadSeek(SoundDecodeAhead* decoder, int64_t frame);
// Fills the ring's first part on the calling thread, then goes on decoding on its own thread.
void SoundDecodeAheadStart(SoundDecodeAhead* decoder);
// Copies up to `frames` decoded frames to `out`: fewer when the decoder is behind, none before
// SoundDecodeAheadStart. Never blocks, locks or allocates. `finished` once every frame the
// decoder will ever give has been read; anything that stops the decoder ends the track, so a
// broken file never leaves an output waiting for frames that will not come.
int64_t SoundDecodeAheadRead(SoundDecodeAhead* decoder, void* out, int64_t frames, bool& finished);
// Stops the thread and frees the decoder; no read may be running or follow.
void SoundDecodeAheadClose(SoundDecodeAhead* decoder);
