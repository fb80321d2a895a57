/*
 * Adds frames byte by byte; resetting the count makes the next AddFrame size and zero the sums.
 */
#include "capture/FrameSum.h"

void AddFrame(FrameSum& frames, const std::vector<uint8_t>& rgb) {
    if (frames.count == 0)
        frames.sum.assign(rgb.size(), 0);
    for (size_t i = 0; i < rgb.size(); ++i)
        frames.sum[i] += rgb[i];
    ++frames.count;
}

std::vector<uint8_t> TakeAverage(FrameSum& frames) {
    std::vector<uint8_t> rgb(frames.sum.size());
    const uint32_t n = frames.count > 0 ? frames.count : 1;
    // Half of n rounds: 5 over 2 frames gives (5 + 1) / 2 = 3.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>((frames.sum[i] + n / 2) / n);
    frames.count = 0;
    return rgb;
}
