// Frames added up and averaged, for the shutter: a video frame made of the steps it spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameSum {
    std::vector<uint32_t> sum;
    uint32_t count = 0;
};

void AddFrame(FrameSum& frames, const std::vector<uint8_t>& rgb);
// The mean of the frames added, rounded to nearest; clears the sum.
std::vector<uint8_t> TakeAverage(FrameSum& frames);
