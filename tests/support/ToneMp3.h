// Small MP3 fixtures for the sound tests, encoded on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the tone is encoded: 128 kbit/s or variable bit rate; with an info frame (and its LAME
// tag) so the decoder knows the exact length, or without.
struct ToneEncoding {
    bool vbr = false;
    bool infoFrame = true;
};

// A sine tone of `frames` sample frames at `rate` Hz with `channels` channels, as MP3 bytes.
std::vector<uint8_t> EncodeToneMp3(int32_t frames, int32_t rate = 44100, int32_t channels = 2,
                                   ToneEncoding encoding = {});

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
