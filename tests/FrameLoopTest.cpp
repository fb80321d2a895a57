#include "engine/mvx_WinAPI.h"
#include "platform/GlApi.h"
#include "platform/NullDrawing.h"
#include "shell/FramePacing.h"
#include "shell/FrameSteps.h"
#include "shell/Program.h"
#include "support/GlRecorder.h"
#include "support/ScriptedClock.h"
#include "timeline/Timeline.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct FrameLog : FrameObserver {
    std::vector<int32_t> drawn;
    std::vector<int32_t> done;
    int32_t escapeAfter = -1; // push Escape after this many completed frames

    void FrameDrawn(int32_t t) override { drawn.push_back(t); }
    void FrameDone(int32_t t) override {
        done.push_back(t);
        if (static_cast<int32_t>(done.size()) == escapeAfter) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&event);
        }
    }
};

struct FrameLoopTest : ::testing::Test {
    GlRecorder recorder;
    ScriptedClock clock;
    FrameLog log;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ClearTimeline(); // every layer empty: the loop itself is under test
        frameObserver = &log;
        running = true;
    }
    void TearDown() override {
        frameObserver = nullptr;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

TEST_F(FrameLoopTest, EndsWithTheFirstStepAtOrPastTheEnd) {
    clock.now = 306000;
    RunFrameLoop(clock);
    EXPECT_FALSE(running);
    ASSERT_GE(log.done.size(), 2u);
    EXPECT_EQ(log.done.back(), 306105); // the first step at or after 306100
    EXPECT_EQ(log.done[log.done.size() - 2], 306090);
}

TEST_F(FrameLoopTest, WholePresentationRunsEveryStepOnce) {
    clock.now = 0;
    RunFrameLoop(clock);
    ASSERT_EQ(log.done.size(), 306105u / framePacing + 1);
    for (size_t i = 0; i < log.done.size(); ++i)
        ASSERT_EQ(log.done[i], static_cast<int32_t>(i) * framePacing);
}

TEST_F(FrameLoopTest, EscapeEndsTheLoopAfterTheStepThatTookIt) {
    clock.now = 5000;
    log.escapeAfter = 3;
    RunFrameLoop(clock);
    EXPECT_EQ(log.done.size(), 4u);
    EXPECT_FALSE(running);
}

// Music that stops before the show's end (a cut-off MP3) is a failure naming the file, not a
// clean end.
TEST_F(FrameLoopTest, ClockThatStopsEarlyIsReportedWithTheFile) {
    clock.now = 1000;
    clock.stopAt = 1100;
    EXPECT_EXIT(RunFrameLoop(clock), testing::ExitedWithCode(1),
                // Character classes are not in the simple expressions of gtest on Windows.
                "velmorath.mp3: the music stopped at 1... ms, before the end at 306100 ms");
}

TEST_F(FrameLoopTest, SleepsUntilTheNextStepInsteadOfPolling) {
    clock.now = 290000;
    clock.step = 0; // reading costs no time: only sleeping moves the position
    RunFrameLoop(clock);
    ASSERT_FALSE(clock.slept.empty());
    for (int32_t ms : clock.slept) {
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, framePacing);
    }
    // Once caught up, one sleep per step: the loop never reads the position in a spin.
    EXPECT_LE(clock.slept.size(), (306105u - 290000u) / framePacing + 2);
}

// A display with vertical sync, on the scripted clock: a drawn frame costs `costMs` of the
// position, and its swap returns at the next refresh, when it is presented. Muted steps cost
// nothing. 0 Hz is a display without vertical sync (the swap returns at once).
struct ScriptedDisplay : FrameObserver {
    ScriptedClock& clock;
    double periodMs = 0;
    int32_t costMs = 0;
    int32_t from = 0, until = 0; // the stretch measured, and the end of the run
    std::vector<int32_t> stepsRun, drawn, presentedAt;

    explicit ScriptedDisplay(ScriptedClock& c) : clock(c) {}
    void FrameDrawn(int32_t) override {
        if (!NullDrawingActive())
            clock.now += costMs;
    }
    void FrameDone(int32_t t) override {
        if (t >= from && t < until)
            stepsRun.push_back(t);
        if (!NullDrawingActive()) {
            if (periodMs > 0) {
                const double refreshes = std::ceil(clock.now / periodMs);
                clock.now = static_cast<int32_t>(std::ceil(refreshes * periodMs));
            }
            if (t >= from && t < until) {
                drawn.push_back(t);
                presentedAt.push_back(clock.now);
            }
        }
        if (clock.now >= until)
            SendDestroy();
    }
};

struct DisplayCase {
    double hz;
    int32_t costMs;
};

class RefreshAndCost : public FrameLoopTest, public ::testing::WithParamInterface<DisplayCase> {};

// Ten seconds of music run every one of their 667 steps whatever the display and the frame's
// cost; each drawn frame is a new step, the one due when it is presented (the prediction is the
// last frames' time to presentation, so it may be a step off where that time changes).
TEST_P(RefreshAndCost, EveryStepRunsAndEachFrameShowsTheStepDueAtPresentation) {
    ScriptedDisplay display(clock);
    display.periodMs = GetParam().hz > 0 ? 1000.0 / GetParam().hz : 0;
    display.costMs = GetParam().costMs;
    display.from = 100000;
    display.until = 110000;
    frameObserver = &display;
    clock.now = 99000; // a second before, for the prediction to settle
    clock.step = 0;
    RunFrameLoop(clock);

    ASSERT_EQ(display.stepsRun.size(), 667u);
    for (size_t i = 1; i < display.stepsRun.size(); ++i)
        ASSERT_EQ(display.stepsRun[i] - display.stepsRun[i - 1], framePacing);
    ASSERT_FALSE(display.drawn.empty());
    const double refreshes = GetParam().hz > 0 ? GetParam().hz * 10 : 1e9;
    const double affordable = 10000.0 / std::max(GetParam().costMs, 1);
    EXPECT_LE(display.drawn.size(), std::min({refreshes, affordable, 667.0}) + 1);
    // At least half the frames the display and the cost allow: the loop loses no refreshes.
    const double period = GetParam().hz > 0 ? 1000.0 / GetParam().hz : 1;
    const double frameMs = std::max(15.0, std::ceil(GetParam().costMs / period) * period);
    EXPECT_GE(display.drawn.size(), 10000 / frameMs / 2);
    std::vector<int32_t> late;
    for (size_t i = 0; i < display.drawn.size(); ++i) {
        if (i > 0) {
            ASSERT_GT(display.drawn[i], display.drawn[i - 1]) << "drawn twice";
        }
        const int32_t due = static_cast<int32_t>(StepShowing(display.presentedAt[i]) * framePacing);
        EXPECT_LE(std::abs(display.drawn[i] - due), framePacing)
            << "frame " << i << " drew " << display.drawn[i] << ", presented at "
            << display.presentedAt[i];
        late.push_back(display.drawn[i] - display.presentedAt[i]);
    }
    std::sort(late.begin(), late.end());
    std::printf("%zu frames drawn; drawn step - position at presentation: median %d ms, min %d, "
                "max %d\n",
                display.drawn.size(), late[late.size() / 2], late.front(), late.back());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, RefreshAndCost,
    ::testing::Values(DisplayCase{60, 5}, DisplayCase{60, 20}, DisplayCase{60, 90},
                      DisplayCase{75, 5}, DisplayCase{75, 20}, DisplayCase{75, 90},
                      DisplayCase{120, 5}, DisplayCase{120, 20}, DisplayCase{120, 90},
                      DisplayCase{144, 5}, DisplayCase{144, 20}, DisplayCase{144, 90},
                      DisplayCase{0, 5}, DisplayCase{0, 20}, DisplayCase{0, 90}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
        return (info.param.hz > 0 ? std::to_string(int(info.param.hz)) + "Hz" : "NoSync") + "_" +
               std::to_string(info.param.costMs) + "ms";
    });

} // namespace

namespace {

// A position that stands still before the show's end ends it too, reported as early.
TEST_F(FrameLoopTest, PositionThatStallsWithoutEndingStillEndsThePresentation) {
    clock.now = 2000;
    clock.stopAt = 2030;
    clock.reportsEnd = false;
    EXPECT_EXIT(RunFrameLoop(clock, 20), testing::ExitedWithCode(1),
                "velmorath.mp3: the music stopped at 20.. ms, before the end at 306100 ms");
}

// The lead follows the frames' pace; a single hitch (a frame shown 600 ms after its read)
// raises it by a step at most, and a display that really became slower is followed.
TEST(ShowLeadMeasure, FollowsThePaceAndShrugsOffAHitch) {
    struct Case {
        std::vector<int32_t> leads; // heard ms from each frame's read to its presentation
        int32_t expected;
    };
    const Case cases[] = {
        {{17, 17, 17, 17}, 17},
        {{17, 17, 600, 17}, 20},
        {{17, 17, 17, 600, 17, 17, 17, 17, 17}, 19},
        {{17, 17, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33}, 32},
        {{5000}, showLeadLimitMs},
    };
    for (const Case& c : cases) {
        ShowLead lead;
        int32_t heard = 10000;
        for (int32_t ms : c.leads) {
            MeasureLead(lead, heard, heard + ms);
            heard += 20;
        }
        EXPECT_EQ(lead.ms, c.expected) << testing::PrintToString(c.leads);
    }
}

// Escape, a quit request and the close box end the presentation; nothing else may queue.
TEST(WindowEvents, OnlyEscapeQuitAndCloseEndThePresentation) {
    auto key = [](SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    };
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto plain = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    const struct {
        const char* name;
        SDL_Event event;
        bool ends;
    } cases[] = {
        {"Escape pressed", key(SDLK_ESCAPE), true},
        {"Escape released", key(SDLK_ESCAPE, SDL_KEYUP), false},
        {"another key", key(SDLK_SPACE), false},
        {"quit request", plain(SDL_QUIT), true},
        {"close box", window(SDL_WINDOWEVENT_CLOSE), true},
        {"window moved", window(SDL_WINDOWEVENT_MOVED), false},
        {"pointer entered", window(SDL_WINDOWEVENT_ENTER), false},
        {"mouse motion", plain(SDL_MOUSEMOTION), false},
        {"mouse button", plain(SDL_MOUSEBUTTONDOWN), false},
        {"text input", plain(SDL_TEXTINPUT), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventEndsPresentation(c.event), c.ends) << c.name;
}

} // namespace

// OSTREL_START_MS takes one of the show's ms as plain digits; anything else is refused, never
// read as something near it.
TEST(StartMs, OnlyPlainDigitsBelowTheEndAreAStart) {
    struct Case {
        const char* text;
        bool accepted;
        int32_t ms;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"100000", true, 100000},
        {"306099", true, 306099},
        {"000120", true, 120},
        {"0000000000100000", true, 100000},
        {"306100", false, 0},
        {"4294967296", false, 0},
        {"99999999999", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"1e5", false, 0},
        {"12.5", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        int32_t ms = -7;
        EXPECT_EQ(ReadStartMs(c.text, ms), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(ms, c.accepted ? c.ms : -7) << '"' << c.text << '"';
    }
}
