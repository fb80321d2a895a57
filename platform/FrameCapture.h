// Reads the finished frame back from OpenGL.
#pragma once

#include <cstdint>
#include <vector>

// The finished frame (the back buffer, or the offscreen frame of a scaled run) as RGB bytes,
// top row first.
std::vector<uint8_t> ReadFrameRgb(int32_t width, int32_t height);
