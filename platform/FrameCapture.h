// Reads the finished frame back from OpenGL and writes it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The finished frame (the back buffer, or the offscreen frame of a scaled run) as RGB bytes,
// top row first.
std::vector<uint8_t> ReadFrameRgb(int32_t width, int32_t height);

// Writes 8-bit RGB pixels (top row first) as a PNG; false with `error` set on failure.
bool WritePngRgb(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height,
                 std::string& error);
