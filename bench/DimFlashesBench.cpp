// Cost of "Dim flashing lights" on a dimmed frame: the full-screen multiply at 800 x 600 on
// real OpenGL through SDL's offscreen driver (Mesa's software rasteriser here), against the
// same wait for the drawing to finish without it.
#include "effects/RenderState.h"
#include "engine/mvx_WinAPI.h"
#include "platform/GlApi.h"
#include "shell/DimFlashes.h"
#include "shell/Program.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

struct OffscreenDisplay {
    OffscreenDisplay() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        BindPlatform();
        OpenDisplay("dim", 800, 600, 32, false);
        StartDimming();
        SetupRenderState(800, 600);
        gl.glClearColor(0.6f, 0.5f, 0.4f, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glFinish();
    }
    ~OffscreenDisplay() {
        StopDimming();
        CloseDisplay();
    }
};

// A time the table dims, or none (then the benchmark measures nothing and says so).
int32_t DimmedTime() {
    for (int32_t i = 0; i < dimSpanCount; ++i)
        if (dimSpans[i].level < 1)
            return (dimSpans[i].fromMs + dimSpans[i].toMs) / 2;
    return -1;
}

void BM_DimFrame800x600(benchmark::State& state) {
    OffscreenDisplay display;
    const int32_t t = DimmedTime();
    if (t < 0) {
        state.SkipWithError("the table dims nothing");
        return;
    }
    for (auto _ : state) {
        DimFrame(t);
        gl.glFinish();
    }
}
BENCHMARK(BM_DimFrame800x600)->Unit(benchmark::kMillisecond);

// Two multiplies before one wait: the difference from one is the multiply alone, without the
// wait for the rasteriser's threads that a frame pays once anyway.
void BM_DimTwice800x600(benchmark::State& state) {
    OffscreenDisplay display;
    const int32_t t = DimmedTime();
    for (auto _ : state) {
        DimFrame(t);
        DimFrame(t);
        gl.glFinish();
    }
}
BENCHMARK(BM_DimTwice800x600)->Unit(benchmark::kMillisecond);

void BM_FinishOnly800x600(benchmark::State& state) {
    OffscreenDisplay display;
    for (auto _ : state)
        gl.glFinish();
}
BENCHMARK(BM_FinishOnly800x600)->Unit(benchmark::kMillisecond);

} // namespace
