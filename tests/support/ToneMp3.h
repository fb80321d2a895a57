// Small MP3 fixtures for the sound tests, encoded on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A sine tone of `frames` sample frames at `rate` Hz with `channels` channels, as MP3 bytes
// with an info frame so the decoder knows the exact length.
std::vector<uint8_t> EncodeToneMp3(int32_t frames, int32_t rate = 44100, int32_t channels = 2);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
