// The playable length of an MP3 file from its frame headers alone, counted as a gapless
// decoder counts it: the samples of every audio frame, less the encoder delay and padding its
// LAME tag names. Nothing is decoded; any bytes at all are safe to hand it.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mp3Length {
    int64_t samples = 0; // per channel
    int32_t rate = 0;    // samples per second
};

// False when the bytes hold no MPEG audio stream.
bool Mp3LengthRead(const uint8_t* bytes, size_t size, Mp3Length& length);

// The length in ms, rounded down.
int64_t Mp3LengthMs(const Mp3Length& length);
