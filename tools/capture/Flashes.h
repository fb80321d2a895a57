// Flashes of the drawn frames in the sense of WCAG 2.3.1, of areas taken together: a change of
// single pixels (a moving edge, sparkle, a bright object travelling) is not a flash, a change of
// a window's mean is. The window is a quarter of a 10-degree field, the frame viewed at
// 1024 x 768, where that field is 341 x 256 pixels: 171 x 128 there, scaled to the frame's size,
// at every position a quarter of its width and height apart (and flush with the right and bottom
// edges). Per window, a general flash is a pair of opposing changes of the mean relative
// luminance (from sRGB) by at least 0.1 where the darker state is below 0.8; a red flash a pair
// of opposing changes of (R - G - B) x 320 (R, G, B the linear means, negative taken as 0) by
// more than 20 where one state is saturated red (R / (R + G + B) >= 0.8).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct FlashChange {
    int32_t ms;
    float size; // how far the value moved, in its own unit
};

// One kind of change, followed in every window.
struct FlashChannel {
    std::vector<float> anchor; // per window: its value at its last change, or the extreme since
    std::vector<uint8_t> anchorRed; // per window: the anchor was saturated red (red channel)
    std::vector<int8_t> direction;  // per window: +1 or -1, its last change; 0 none yet
    std::vector<std::vector<FlashChange>> changes; // per window, in order
};

struct FlashAnalysis {
    int32_t width = 0, height = 0;
    int32_t fieldWidth = 0, fieldHeight = 0;   // the 10-degree field in pixels
    int32_t windowWidth = 0, windowHeight = 0; // a quarter of it: half its width and height
    std::vector<int32_t> windowX, windowY;     // the windows' left and top edges
    int64_t frames = 0;
    int32_t firstMs = -1, lastMs = -1;
    FlashChannel general, red;
};

void StartFlashAnalysis(FlashAnalysis& analysis, int32_t width, int32_t height);
// Adds the frame drawn at t ms: RGB, top row first, frames in order.
void AddFlashFrame(FlashAnalysis& analysis, const uint8_t* rgb, int32_t t);

// For each whole second of the show from 0: the most flashes (pairs of changes, half a flash
// per change) of any window in any one-second period that has a change in that second.
std::vector<double> FlashesPerSecond(const FlashChannel& channel, int32_t lastMs);
// Flashes in each whole second of the show from 0, of one series of change times.
std::vector<double> FlashesPerSecond(const std::vector<int32_t>& times, int32_t lastMs);
// The most flashes in any one-second period of any window.
double MostFlashesInASecond(const FlashChannel& channel);
double MostFlashesInASecond(const std::vector<int32_t>& times);
// The whole seconds over three flashes (of FlashesPerSecond).
std::vector<int32_t> SecondsOverThree(const FlashChannel& channel, int32_t lastMs);
// The largest change of any window within [fromMs, toMs).
float LargestChange(const FlashChannel& channel, int32_t fromMs, int32_t toMs);
void PrintFlashes(FILE* out, const FlashAnalysis& analysis);
