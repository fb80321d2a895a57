// Per-frame cost of the heaviest late scenes: the urchin's 501 sprites with their matrix set-ups
// and the tube's profile of six sines per ring and its two passes of 1071 quads.
#include "LateSceneFrames.h"
#include "nullgl/NullGl.h"

#include "effects/Tube.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UrchinFrame(benchmark::State& state) {
    NullGl nullGl;
    PlayUrchinFrames(state);
}
BENCHMARK(BM_UrchinFrame);

void BM_TubeProfile(benchmark::State& state) {
    double t = 252.3;
    for (auto _ : state) {
        ComputeTubeProfile(t);
        benchmark::DoNotOptimize(tubeRadius);
        t += 0.015;
    }
}
BENCHMARK(BM_TubeProfile);

void BM_TubeFrame(benchmark::State& state) {
    NullGl nullGl;
    PlayTubeFrames(state);
}
BENCHMARK(BM_TubeFrame);

} // namespace
