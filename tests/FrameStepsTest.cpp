// The frame rule: every 15 ms step up to the position a frame is seen at is run, only the last
// drawn, whatever the display's refresh rate.
#include "engine/mvx_WinAPI.h"
#include "platform/NullDrawing.h"
#include "shell/FrameSteps.h"
#include "shell/Program.h"
#include "support/GlRecorder.h"
#include "timeline/Timeline.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct StepLog : FrameObserver {
    std::vector<int32_t> done;
    std::vector<bool> muted;
    void FrameDone(int32_t t) override {
        done.push_back(t);
        muted.push_back(NullDrawingActive());
    }
};

struct FrameStepsTest : ::testing::Test {
    GlRecorder recorder;
    StepLog log;
    FrameSteps steps;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ClearTimeline(); // every layer empty: the pacing itself is under test
        frameObserver = &log;
        running = true;
    }
    void TearDown() override {
        frameObserver = nullptr;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    size_t Clears() const { return recorder.Named("glClear").size(); }
};

TEST_F(FrameStepsTest, RunsEveryPassedStepAndDrawsOnlyTheLast) {
    EXPECT_EQ(RunDueSteps(steps, 0), 1);
    EXPECT_EQ(RunDueSteps(steps, 14), 0); // no step due: nothing new is drawn
    EXPECT_EQ(RunDueSteps(steps, 62), 4);
    EXPECT_EQ(log.done, (std::vector<int32_t>{0, 15, 30, 45, 60}));
    EXPECT_EQ(log.muted, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(Clears(), 2u); // the muted steps reach no drawing
    EXPECT_EQ(steps.run, 5);
    EXPECT_EQ(steps.drawn, 2);
    EXPECT_EQ(steps.lastDrawn, 60);
    EXPECT_FALSE(NullDrawingActive());
}

TEST_F(FrameStepsTest, StopsAtTheEndOfThePresentation) {
    steps.next = presentationEnd / framePacing - 1;
    RunDueSteps(steps, presentationEnd + 1000);
    EXPECT_FALSE(running);
    ASSERT_FALSE(log.done.empty());
    EXPECT_GE(log.done.back(), presentationEnd);
    EXPECT_LT(log.done.back(), presentationEnd + framePacing);
    // The step that ends the show is drawn though the frame is seen a second later.
    EXPECT_FALSE(log.muted.back());
    EXPECT_EQ(steps.lastDrawn, log.done.back());
    EXPECT_FALSE(NullDrawingActive());
}

// Ten seconds of music run the same 667 frames at any refresh rate; each display frame that
// has a step due draws one.
struct RefreshCase {
    double hz;
    int64_t drawn;
};

class RefreshRate : public FrameStepsTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshRate, TenSecondsRunTheDesignedFrames) {
    const double period = 1000.0 / GetParam().hz;
    for (int frame = 0; frame * period <= 10000; ++frame)
        RunDueSteps(steps, static_cast<int32_t>(frame * period));
    EXPECT_EQ(steps.run, 667);
    EXPECT_EQ(steps.drawn, GetParam().drawn);
    EXPECT_EQ(steps.lastDrawn, 9990);
}

INSTANTIATE_TEST_SUITE_P(Displays, RefreshRate,
                         ::testing::Values(RefreshCase{60, 601}, RefreshCase{75, 667},
                                           RefreshCase{120, 667}, RefreshCase{144, 667}));

} // namespace
