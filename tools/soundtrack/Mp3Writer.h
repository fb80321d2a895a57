// MP3 encoding of the finished soundtrack through libmp3lame.
#pragma once

#include <string>
#include <vector>

// Writes 44.1 kHz stereo at a constant bit rate. The first frame carries the encoder's
// information tag, so decoders can drop the encoder delay and the padding and the music
// starts at sample 0. Returns an empty string on success, else what went wrong.
std::string WriteMp3(const char* path, const std::vector<float>& left,
                     const std::vector<float>& right, int kilobitsPerSecond, int quality);
