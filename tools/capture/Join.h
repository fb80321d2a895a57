// Parts of a video rendered apart (--part K/N) and their join into the video one run writes.
#pragma once

#include "capture/VideoPipe.h"

#include <cstdint>
#include <string>
#include <vector>

// The tags a part carries: the settings every part of one video shares, and its own place.
std::string PartSettingsTag(const VideoFormat& format, bool shutter, int64_t first, int64_t last);
std::string PartPlaceTag(int32_t k, int32_t n, int64_t begin, int64_t end);
inline constexpr const char* settingsKey = "ostrel_settings";
inline constexpr const char* placeKey = "ostrel_part";

// The soundtrack's file and the span of it a video holds, in seconds as text (exact).
struct Soundtrack {
    std::string path, start, length;
};

// A file of video frames, and how many.
struct Piece {
    std::string path;
    int64_t frames = 0;
};

// Copies the video of `pieces` in order into `out`, each starting exactly where the frames
// before it end at `fps`, with `metadata` tags and the soundtrack encoded (none when its path is
// empty). False with `error` set, or on a stop signal; the caller removes `out`.
bool MuxPieces(const std::vector<Piece>& pieces, int32_t fps, const std::string& out,
               const Soundtrack& sound, bool lossless, const std::vector<std::string>& metadata,
               std::string& error);

// Checks the parts, then copies their video into `out` with the soundtrack of their range,
// through a temporary file. False with `error` saying which part is missing, incomplete or
// made otherwise.
bool JoinParts(const std::string& out, const std::vector<std::string>& parts,
               const std::string& audioPath, std::string& error);
