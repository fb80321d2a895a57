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

// Checks the parts, then copies their video into `out` with the soundtrack of their range,
// through a temporary file. False with `error` saying which part is missing, incomplete or
// made otherwise.
bool JoinParts(const std::string& out, const std::vector<std::string>& parts,
               const std::string& audioPath, std::string& error);
