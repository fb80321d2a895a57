// The urchin's and the tube's frames as the presentation plays them, drawn through whatever GL
// table is installed, so the scene benchmarks and the GL backend's benchmark time the same work.
// `present`, when given, ends each frame as the display does.
#pragma once

#include <benchmark/benchmark.h>

void PlayUrchinFrames(benchmark::State& state, void (*present)() = nullptr);
void PlayTubeFrames(benchmark::State& state, void (*present)() = nullptr);
