// A slow machine can let more than 500 ms pass between two frames, past a whole scene's set-up
// span. The frame loop still runs every step it passed, muted, so no set-up is ever skipped:
// no scene runs without its set-up, reads outside a circle table or binds a texture an earlier
// set-up released. The whole presentation runs through the real frame loop on a clock that
// jumps over one set-up span at a time.
#include "effects/RenderState.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
#include "platform/Sound.h"
#include "shell/Program.h"
#include "soundtrack/ScriptedPlay.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct Span {
    int32_t from, to;
};

// Advances `step` ms per read and never shows a position inside the skipped span: the frame
// loop reads once per frame and once or more while it paces, so frames are 2 * step apart.
struct JumpingClock : SoundClock {
    int32_t now = 0;
    int32_t step = 60;
    Span skip{-1, -1};

    int32_t Position() override {
        const int32_t value = now;
        now += step;
        if (now >= skip.from && now <= skip.to)
            now = skip.to + 1;
        return value;
    }
};

// Checks every frame's calls: each call's numbers as it is made, the texture calls stored until
// the frame is done and then dropped, so the whole run is quick and fits in memory.
struct FrameChecker : FrameObserver {
    GlRecorder& rec;
    std::set<double> deleted;
    std::vector<std::string> faults;
    std::vector<std::string> nonFinite; // calls of the frame under way
    std::vector<int32_t> stages;
    int zeroBinds = 0;

    explicit FrameChecker(GlRecorder& recorder);
    ~FrameChecker() override;

    void FrameDone(int32_t t) override {
        for (const std::string& call : nonFinite)
            Fault(t, "non-finite argument (a read outside a circle table?)", call);
        nonFinite.clear();
        for (const GlCall& call : rec.calls) {
            if (call.name == "glDeleteTextures")
                deleted.insert(call.args.begin() + 1, call.args.end());
            if (call.name == "glBindTexture" && call.args[1] == 0)
                ++zeroBinds;
            if (call.name == "glBindTexture" && deleted.count(call.args[1]))
                Fault(t, "bound released texture", FormatCall(call));
        }
        rec.Clear();
        if (stages.empty() || stages.back() != sceneStage)
            stages.push_back(sceneStage);
    }

    void Fault(int32_t t, const char* what, const std::string& call) {
        if (faults.size() < 10)
            faults.push_back("t = " + std::to_string(t) + ": " + what + ": " + call);
    }
};

FrameChecker* checking = nullptr;

bool KeepTextureCalls(const char* name) {
    return std::strcmp(name, "glDeleteTextures") == 0 || std::strcmp(name, "glBindTexture") == 0;
}

void LookForNonFinite(const char* name, const double* args, size_t count) {
    if (std::all_of(args, args + count, [](double a) { return std::isfinite(a); }))
        return;
    if (checking->nonFinite.size() < 10)
        checking->nonFinite.push_back(FormatCall(GlCall{name, {args, args + count}, {}}));
}

FrameChecker::FrameChecker(GlRecorder& recorder) : rec(recorder) {
    checking = this;
    rec.keep = KeepTextureCalls;
    rec.look = LookForNonFinite;
}

FrameChecker::~FrameChecker() {
    rec.keep = nullptr;
    rec.look = nullptr;
    checking = nullptr;
}

// The set-up spans as the schedule lays them out in layer 1.
std::vector<Span> SetupSpans() {
    ClearTimeline();
    ResetRandom();
    BuildTimeline();
    std::vector<Span> spans;
    for (int32_t t = 0; t < timelineLength; ++t) {
        if (layer1[t] == EmptyEffect)
            continue;
        if (!spans.empty() && spans.back().to == t - 1 && layer1[t] == layer1[t - 1])
            spans.back().to = t;
        else
            spans.push_back({t, t});
    }
    ClearTimeline();
    return spans;
}

struct RunResult {
    std::vector<std::string> faults;
    std::vector<int32_t> stages;
    int zeroBinds;
};

RunResult RunPresentationSkipping(Span skip) {
    TestSlots slots;
    GlRecorder rec;
    BuildCircleTables();
    BuildRingTables();
    // Entry 0 is never read; the entry past circleCos's end is usually circleSin[0].
    circleCos[0] = circleSin[0] = std::numeric_limits<double>::quiet_NaN();
    JumpingClock clock;
    clock.skip = skip;
    FrameChecker checker(rec);
    PlayScripted(clock, checker);
    BuildCircleTables();
    return {checker.faults, checker.stages, checker.zeroBinds};
}

std::string Join(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    return out.str();
}

TEST(SkippedSpan, NoSpanSkippedRunsEverySetUp) {
    const RunResult run = RunPresentationSkipping({-1, -1});
    EXPECT_TRUE(run.faults.empty()) << Join(run.faults);
    EXPECT_EQ(run.stages,
              (std::vector<int32_t>{1, 11, 12, 13, 21, 31, 41, 43, 44, 45, 46, 51, 61, 71, 990}));
}

// One case per set-up span of layer 1, so that the runs can go in parallel.
struct SkippedSetUp : ::testing::TestWithParam<int> {};

TEST_P(SkippedSetUp, StillRunsAndNeverReadsOutsideATableNorBindsAReleasedTexture) {
    const std::vector<Span> spans = SetupSpans();
    ASSERT_EQ(spans.size(), 15u);
    const Span span = spans[static_cast<size_t>(GetParam())];
    const RunResult run = RunPresentationSkipping(span);
    EXPECT_TRUE(run.faults.empty()) << "skipping " << span.from << ".." << span.to << ":\n"
                                    << Join(run.faults);
    EXPECT_EQ(run.stages,
              (std::vector<int32_t>{1, 11, 12, 13, 21, 31, 41, 43, 44, 45, 46, 51, 61, 71, 990}))
        << "skipping " << span.from << ".." << span.to;
}

INSTANTIATE_TEST_SUITE_P(EverySetUp, SkippedSetUp, ::testing::Range(0, 15));

// The plates' set-up releases the tiles' picture; the urchin's set-up gives them a new one.
// Were the urchin's set-up skipped, the tiles would draw from a released slot (no texture).
TEST(SkippedSpan, TilesAfterAJumpOverTheUrchinSetUpStillHaveTheirPicture) {
    const RunResult normal = RunPresentationSkipping({-1, -1});
    const RunResult skipped = RunPresentationSkipping({219400, 219900});
    EXPECT_TRUE(skipped.faults.empty()) << Join(skipped.faults);
    EXPECT_EQ(skipped.zeroBinds, normal.zeroBinds);
}

} // namespace
