// Frame times per scene of the presentation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct CaptureStats {
    std::vector<double> frameMs[10];   // one list per scene
    double startUpMs = 0;              // process start to the first frame played
    double playedWithoutDrawingMs = 0; // the frames before --from, played for their state

    void Add(int32_t t, double ms);
    // The table lists the scenes that had a frame; the footer counts against the range drawn,
    // from the first frame's position to the last one's.
    void Print(FILE* out, int32_t width, int32_t height, double wallMs, int32_t firstMs,
               int32_t lastMs) const;
};

// Scene index 0..9 of a playback position, and its name.
int SceneOf(int32_t t);
const char* SceneName(int scene);
// The p-th percentile (0..100) of the values, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p);
