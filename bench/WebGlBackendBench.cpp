// The WebGL backend's own per-frame cost, with a WebGL that does nothing: the urchin's sprites
// (a matrix and one small quad each), the tube's quads and the glow ball's twenty spheres (the
// most vertices of any frame), each vertex transformed on the CPU and the frame's pairs gathered
// into its few draws, drawn when the frame is presented.
#include "LateSceneFrames.h"
#include "nullgl/NullWebGl.h"

#include "effects/GlowBall.h"
#include "effects/SceneState.h"
#include "engine/SpeckField.h"
#include "platform/GlApi.h"
#include "platform/WebGlBackend.h"

#include <benchmark/benchmark.h>

namespace {

// The backend in the program's table for the benchmark's life.
struct BackendInstalled {
    GlTable previous = gl;
    BackendInstalled() {
        InstallWebGlBackend(gl, IdleWebGlSink());
        WebGlBackendContextCreated();
    }
    ~BackendInstalled() { gl = previous; }
};

void BM_WebGlUrchinFrame(benchmark::State& state) {
    BackendInstalled backend;
    PlayUrchinFrames(state, WebGlBackendFlush);
}
BENCHMARK(BM_WebGlUrchinFrame);

void BM_WebGlTubeFrame(benchmark::State& state) {
    BackendInstalled backend;
    PlayTubeFrames(state, WebGlBackendFlush);
}
BENCHMARK(BM_WebGlTubeFrame);

void BM_WebGlBallFrame(benchmark::State& state) {
    BackendInstalled backend;
    speckField = SpeckField::Create(600, 128, 3, 60);
    scenePosX = 0.5;
    scenePosZ = -2.5;
    for (auto _ : state) {
        DrawGlowBall();
        WebGlBackendFlush();
    }
    speckField->Release();
    speckField = nullptr;
}
BENCHMARK(BM_WebGlBallFrame);

} // namespace
