// Frames written as PNG files.
#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit RGB pixels (top row first) as a PNG; false with `error` set on failure.
bool WritePngRgb(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height,
                 std::string& error);
