// The WebGL backend's own per-frame cost on the heaviest late scenes: the urchin's sprites (a
// matrix and one small draw each) and the tube's quads, with a WebGL that does nothing.
#include "LateSceneFrames.h"
#include "nullgl/NullWebGl.h"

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
    PlayUrchinFrames(state);
}
BENCHMARK(BM_WebGlUrchinFrame);

void BM_WebGlTubeFrame(benchmark::State& state) {
    BackendInstalled backend;
    PlayTubeFrames(state);
}
BENCHMARK(BM_WebGlTubeFrame);

} // namespace
