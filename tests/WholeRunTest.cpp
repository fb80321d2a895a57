// The whole presentation through the real frame loop, on a scripted clock, with the recording
// GL table: what every scene set-up and the shutdown leave behind.
#include "effects/Pictures.h"
#include "engine/ImageTexture.h"
#include "engine/mvx_WinAPI.h"
#include "shell/Program.h"
#include "shell/Resources.h"
#include "support/BuiltData.h"
#include "support/GlRecorder.h"
#include "support/LoadedRun.h"
#include "support/ScriptedClock.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool KeepTextureCalls(const char* name) {
    return std::strcmp(name, "glDeleteTextures") == 0 || std::strcmp(name, "glBindTexture") == 0;
}

struct StageLog : FrameObserver {
    std::vector<int32_t> stages;
    void FrameDone(int32_t) override {
        if (stages.empty() || stages.back() != sceneStage)
            stages.push_back(sceneStage);
    }
};

// The pictures the scenes never release: the shutdown does.
const std::set<std::string> keptToShutdown = {"dirt",  "dirt2", "dirt3", "dirt4", "dirt5",
                                              "flare", "p3",    "alogo", "aleft", "aright"};

// Deletions per texture name among the calls from `first` on.
std::map<double, int> DeletionsFrom(const GlRecorder& recorder, size_t first) {
    std::map<double, int> count;
    for (size_t i = first; i < recorder.calls.size(); ++i)
        if (recorder.calls[i].name == "glDeleteTextures")
            ++count[recorder.calls[i].args[1]];
    return count;
}

// Start-up as the program does it after the display is open, with a recorder in place of GL.
struct WholeRun : ::testing::Test {
    GlRecorder recorder;
    ScriptedClock clock;
    InDataFolder folder;

    void SetUp() override {
        if (!HaveBuiltData())
            GTEST_SKIP() << "data/ has not been built";
        recorder.keep = KeepTextureCalls;
        StartLoadedRun();
    }

    void Run() { RunFrameLoop(clock); }
};

TEST_F(WholeRun, EverySetUpRunsOnceAndEveryTextureIsReleasedOnce) {
    std::map<std::string, double> nameOf;
    for (const PictureFile& s : pictureFiles)
        nameOf[s.name] = (*s.slot)->glName;
    StageLog log;
    frameObserver = &log;
    const size_t runStart = recorder.calls.size();
    Run();
    frameObserver = nullptr;
    const size_t shutdownStart = recorder.calls.size();
    ReleaseResources();

    EXPECT_EQ(log.stages,
              (std::vector<int32_t>{1, 11, 12, 13, 21, 31, 41, 43, 44, 45, 46, 51, 61, 71, 990}));
    const std::map<double, int> fromFirstFrame = DeletionsFrom(recorder, runStart);
    const std::map<double, int> atShutdown = DeletionsFrom(recorder, shutdownStart);
    int releasedByScenes = 0, releasedAtShutdown = 0;
    for (const PictureFile& s : pictureFiles) {
        const double name = nameOf[s.name];
        const int total = fromFirstFrame.count(name) ? fromFirstFrame.at(name) : 0;
        const int atEnd = atShutdown.count(name) ? atShutdown.at(name) : 0;
        EXPECT_EQ(total, 1) << s.name << " deleted " << total << " times in all";
        EXPECT_EQ(atEnd, static_cast<int>(keptToShutdown.count(s.name))) << s.name;
        releasedByScenes += total - atEnd;
        releasedAtShutdown += atEnd;
    }
    EXPECT_EQ(releasedByScenes, 12);
    EXPECT_EQ(releasedAtShutdown, 10);
}

TEST_F(WholeRun, NoReleasedTextureIsEverBoundAgain) {
    clock.step = 7; // coarse frames: about 105 ms apart, as on a slow machine
    Run();
    ReleaseResources();

    std::set<double> deleted;
    for (const GlCall& call : recorder.calls) {
        if (call.name == "glDeleteTextures")
            deleted.insert(call.args[1]);
        else if (call.name == "glBindTexture" && call.args[1] != 0) {
            EXPECT_EQ(deleted.count(call.args[1]), 0u) << "bound deleted texture " << call.args[1];
        }
    }
}

} // namespace
