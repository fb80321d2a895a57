/*
 * Searches the display's mode list from the front for a size, with or without a colour depth.
 * Depths are compared by class, and a 16-bit request that finds nothing gets a second search at
 * the desktop's depth.
 */
#include "engine/DisplayModes.h"

#include <algorithm>

namespace {

// The display offers at most this many modes to the search.
const size_t modeLimit = 256;

// Both sides of a comparison pass through here, so 15 and 16 match each other in either direction;
// a depth such as 8 matches only itself.
int32_t DepthClass(int32_t bits) {
    if (bits == 15)
        return 16;
    if (bits == 24)
        return 32;
    return bits;
}

} // namespace

bool SizeOffered(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height) {
    const size_t count = std::min(modes.size(), modeLimit);
    return std::any_of(modes.begin(), modes.begin() + static_cast<std::ptrdiff_t>(count),
                       [&](const DisplayModeRecord& mode) {
                           return mode.width == width && mode.height == height;
                       });
}

int32_t FindModeIndex(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height,
                      int32_t bits) {
    const size_t count = std::min(modes.size(), modeLimit);
    for (size_t i = 0; i < count; ++i) {
        const DisplayModeRecord& mode = modes[i];
        if (mode.width == width && mode.height == height &&
            DepthClass(mode.bitsPerPixel) == DepthClass(bits))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t ChooseModeIndex(std::span<const DisplayModeRecord> modes, int32_t width, int32_t height,
                        int32_t bits, int32_t desktopBits) {
    const int32_t index = FindModeIndex(modes, width, height, bits);
    if (index >= 0 || bits != 16)
        return index;
    // With desktopBits 32, a 16-bit request for 800 x 600 takes a 32-bit entry of that size.
    return FindModeIndex(modes, width, height, desktopBits);
}
