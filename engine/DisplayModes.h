// Choosing the full-screen display mode from the display's list of modes.
#pragma once

#include <cstdint>
#include <span>

struct DisplayModeRecord {
    int32_t width, height, bitsPerPixel;
};

// Index of the first mode among the first 256 with that size and colour depth; -1 when none.
// 32 bits match 24- and 32-bit modes, 16 bits match 15- and 16-bit modes.
int32_t FindModeIndex(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height,
                      int32_t bits);

// The mode a full-screen run switches to; -1 when the size is missing. Displays today offer
// no 16-bit modes, so 16 bits fall back to the same size at the desktop's own depth.
int32_t ChooseModeIndex(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height,
                        int32_t bits, int32_t desktopBits);

// Whether a mode of that size is among the first 256 at any depth. Without one a full-screen run
// keeps the desktop's mode and shows its frame scaled.
bool SizeOffered(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height);
