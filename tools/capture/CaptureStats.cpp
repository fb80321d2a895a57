/*
 * Sorts frame times into ten scenes by playback position and prints them as a table with median,
 * 99th percentile and maximum. Add finds the list through SceneOf; Print walks the same ten lists,
 * skips empty ones and closes with start-up, lead-in and wall times.
 */
#include "capture/CaptureStats.h"

#include <algorithm>
#include <cmath>

namespace {

struct Scene {
    int32_t from;
    const char* name;
};

// Start times must ascend: SceneOf keeps the last start not after t, so 42000 gives 2 and 41999
// gives 1.
const Scene scenes[10] = {
    {0, "opening"},        {13000, "tiles"},   {42000, "tunnel"},  {58330, "gem"},
    {106100, "glow ball"}, {154000, "ribbon"}, {206810, "plates"}, {219400, "urchin"},
    {252300, "tube"},      {291000, "finale"},
};

} // namespace

int SceneOf(int32_t t) {
    int scene = 0;
    for (int i = 0; i < 10; ++i)
        if (t >= scenes[i].from)
            scene = i;
    return scene;
}

const char* SceneName(int scene) {
    return scenes[scene].name;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank counts from 1: the median of 5 values has rank ceil(2.5) = 3, index 2. Rank 0,
    // from p = 0, is taken as the smallest.
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * values.size()));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void CaptureStats::Add(int32_t t, double ms) {
    frameMs[SceneOf(t)].push_back(ms);
}

void CaptureStats::Print(FILE* out, int32_t width, int32_t height, double wallMs, int32_t firstMs,
                         int32_t lastMs) const {
    std::fprintf(out, "Frame times at %dx%d (draw and present, ms)\n\n", width, height);
    std::fprintf(out, "| scene | frames | median | p99 | max |\n|---|---:|---:|---:|---:|\n");
    for (int i = 0; i < 10; ++i) {
        const std::vector<double>& v = frameMs[i];
        if (v.empty())
            continue;
        const double max = *std::max_element(v.begin(), v.end());
        std::fprintf(out, "| %s | %zu | %.2f | %.2f | %.2f |\n", SceneName(i), v.size(),
                     Percentile(v, 50), Percentile(v, 99), max);
    }
    std::fprintf(out, "\nStart-up to first frame: %.0f ms\n", startUpMs);
    if (firstMs > 0)
        std::fprintf(out, "Played to %.3f s without drawing: %.0f ms\n", firstMs / 1000.0,
                     playedWithoutDrawingMs);
    // A negative firstMs means that nothing was drawn.
    const double played = firstMs < 0 ? 0 : (lastMs - firstMs) / 1000.0;
    std::fprintf(out, "Wall time: %.1f s for %.1f s of presentation (%.3f s to %.3f s)\n",
                 wallMs / 1000, played, std::max(firstMs, 0) / 1000.0,
                 std::max(lastMs, 0) / 1000.0);
}
