// Flashes of the drawn frames in the sense of WCAG 2.3.1: a general flash is a pair of opposing
// changes of relative luminance by at least 0.1 where the darker state is below 0.8, a red flash
// a pair of opposing changes of (R - G - B) x 320 by at least 20 where one state is saturated
// red (R / (R + G + B) >= 0.8), R, G, B linear. A change counts once it covers a quarter of a
// 10-degree field: the frame viewed at 1024 x 768, where that field is 341 x 256 pixels, so a
// third of the frame's width by a third of its height, anywhere on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One kind of change, followed per pixel and over the area.
struct FlashChannel {
    std::vector<float> anchor;      // per pixel: its value at its last change, or its extreme since
    std::vector<uint8_t> anchorRed; // per pixel: the anchor was saturated red (red channel)
    std::vector<int8_t> direction;  // per pixel: +1 or -1, its last change; 0 none yet
    std::vector<int64_t> changedAt; // per pixel: the frame of that change
    int8_t areaDirection = 0;       // the last change of the area
    int64_t areaChangedAt = -1;
    std::vector<int32_t> transitions; // ms of the area's changes, in order
};

struct FlashAnalysis {
    int32_t width = 0, height = 0;
    int32_t fieldWidth = 0, fieldHeight = 0; // the 10-degree field in pixels
    int64_t frames = 0;
    int32_t firstMs = -1, lastMs = -1;
    FlashChannel general, red;
};

// Pixel changes spread over at most this long count together as one change of the area.
constexpr int32_t flashGatherMs = 333;

void StartFlashAnalysis(FlashAnalysis& analysis, int32_t width, int32_t height);
// Adds the frame drawn at t ms: RGB, top row first, frames in order at 15 ms steps.
void AddFlashFrame(FlashAnalysis& analysis, const uint8_t* rgb, int32_t t);

// Flashes (pairs of changes) in each whole second of the show from 0: half a flash per change.
std::vector<double> FlashesPerSecond(const std::vector<int32_t>& transitions, int32_t lastMs);
// The most flashes in any one-second period.
double MostFlashesInASecond(const std::vector<int32_t>& transitions);
void PrintFlashes(FILE* out, const FlashAnalysis& analysis);
