// The whole presentation through the real frame loop, on a scripted clock, with the WebGL
// backend over a WebGL that counts what it is asked: every scene's busiest frame stays within
// the draws a browser frame affords.
#include "effects/Stages.h"
#include "engine/mvx_WinAPI.h"
#include "nullgl/NullWebGl.h"
#include "platform/GlApi.h"
#include "platform/WebGlBackend.h"
#include "shell/Program.h"
#include "shell/Resources.h"
#include "support/LoadedRun.h"
#include "support/BuiltData.h"
#include "support/ScriptedClock.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace {

// Measured: at most 8 draws in any scene's busiest frame (the gem's, under a dirt blotch), 3 to 6
// in the rest. Half as much again, so that a scene drawing a pass more passes and one drawing
// twice what it did fails.
constexpr int drawsPerFrame = 12;

struct FrameLoad {
    int draws = 0;
    int calls = 0; // every WebGL call a frame makes
    size_t vertices = 0;
    int32_t time = 0;
};

FrameLoad counted;

// The calls a frame makes after start-up; shader and buffer set-up happen once per context.
WebGlSink CountingSink() {
    WebGlSink s = IdleWebGlSink();
    s.uniform1f = [](GLint, GLfloat) { ++counted.calls; };
    s.bufferData = [](GLenum, ptrdiff_t, const void*, GLenum) { ++counted.calls; };
    s.drawArrays = [](GLenum, GLint, GLsizei count) {
        ++counted.calls;
        ++counted.draws;
        counted.vertices += static_cast<size_t>(count);
    };
    s.genTextures = [](GLsizei n, GLuint* names) {
        static GLuint next = 1;
        ++counted.calls;
        for (GLsizei i = 0; i < n; ++i)
            names[i] = next++;
    };
    s.deleteTextures = [](GLsizei, const GLuint*) { ++counted.calls; };
    s.bindTexture = [](GLenum, GLuint) { ++counted.calls; };
    s.texImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
        ++counted.calls;
    };
    s.texParameteri = [](GLenum, GLenum, GLint) { ++counted.calls; };
    s.enable = [](GLenum) { ++counted.calls; };
    s.disable = [](GLenum) { ++counted.calls; };
    s.blendFunc = [](GLenum, GLenum) { ++counted.calls; };
    s.depthFunc = [](GLenum) { ++counted.calls; };
    s.clearDepthf = [](GLfloat) { ++counted.calls; };
    s.viewport = [](GLint, GLint, GLsizei, GLsizei) { ++counted.calls; };
    s.clearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) { ++counted.calls; };
    s.clear = [](GLbitfield) { ++counted.calls; };
    return s;
}

// The page's display draws what the backend gathered before it presents; so does this.
struct BusiestFrames : FrameObserver {
    std::map<int32_t, FrameLoad> byStage;
    void FrameDrawn(int32_t t) override {
        WebGlBackendFlush();
        counted.time = t;
        FrameLoad& busiest = byStage[sceneStage];
        if (counted.draws > busiest.draws)
            busiest = counted;
        counted = {};
    }
};

const std::map<int32_t, const char*> sceneNames = {{stageOpening, "opening"},
                                                   {stageTiles, "tiles"},
                                                   {stageTunnel, "tunnel"},
                                                   {stageTunnelCamera, "tunnel camera"},
                                                   {stageGem, "gem"},
                                                   {stageBall, "glow ball"},
                                                   {stageRibbon, "ribbon"},
                                                   {stageSwirl, "swirl"},
                                                   {stageInvertOn, "invert on"},
                                                   {stageInvertOff, "invert off"},
                                                   {stageFlicker, "flicker"},
                                                   {stagePlates, "plates"},
                                                   {stageUrchin, "urchin"},
                                                   {stageTube, "tube"},
                                                   {stageLogo, "logo"}};

std::string Describe(const std::map<int32_t, FrameLoad>& byStage) {
    std::ostringstream out;
    for (const auto& [stage, load] : byStage)
        out << (sceneNames.count(stage) ? sceneNames.at(stage) : "?") << ": " << load.draws
            << " draws, " << load.calls << " WebGL calls, " << load.vertices
            << " vertices at t = " << load.time << "\n";
    return out.str();
}

TEST(WebGlDrawCount, EveryScenesBusiestFrameStaysWithinTheDraws) {
    if (!HaveBuiltData())
        GTEST_SKIP() << "data/ has not been built";
    InDataFolder folder;
    const GlTable previous = gl;
    InstallWebGlBackend(gl, CountingSink());
    WebGlBackendContextCreated();

    StartLoadedRun();
    counted = {};
    BusiestFrames busiest;
    frameObserver = &busiest;
    ScriptedClock clock;
    RunFrameLoop(clock);
    frameObserver = nullptr;
    ReleaseResources();
    ClearTimeline();
    gl = previous;

    const std::string figures = Describe(busiest.byStage);
    std::printf("%s", figures.c_str());
    EXPECT_EQ(busiest.byStage.size(), sceneNames.size());
    for (const auto& [stage, load] : busiest.byStage)
        EXPECT_LE(load.draws, drawsPerFrame) << "stage " << stage;
}

} // namespace
