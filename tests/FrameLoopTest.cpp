#include "engine/mvx_WinAPI.h"
#include "platform/GlApi.h"
#include "shell/Program.h"
#include "support/GlRecorder.h"
#include "support/ScriptedClock.h"
#include "timeline/Timeline.h"

#include <SDL.h>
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

TEST_F(FrameLoopTest, EndsAfterFirstFrameAtOrPastEndTime) {
    // Each read advances the clock by 1 ms, so the pacing wait returns at t + 15 and the next
    // frame reads t + 16.
    clock.now = 306099;
    RunFrameLoop(clock);
    EXPECT_EQ(log.done, (std::vector<int32_t>{306099, 306115}));
    EXPECT_FALSE(running);
}

TEST_F(FrameLoopTest, FrameStartsAreFifteenMillisecondsApart) {
    clock.now = 306000;
    RunFrameLoop(clock);
    for (size_t i = 1; i < log.done.size(); ++i)
        EXPECT_GE(log.done[i] - log.done[i - 1], 15);
}

TEST_F(FrameLoopTest, EscapeFinishesTheFrameThatHandledIt) {
    clock.now = 5000;
    log.escapeAfter = 3;
    RunFrameLoop(clock);
    // The fourth frame takes the key off the queue, is drawn, presented and finished.
    ASSERT_EQ(log.done.size(), 4u);
    EXPECT_EQ(log.drawn.size(), 4u);
    EXPECT_EQ(recorder.Count("glClear"), 4u);
}

// Music that stops before the show's end (a cut-off MP3) is a failure naming the file, not a
// clean end.
TEST_F(FrameLoopTest, ClockThatStopsEarlyIsReportedWithTheFile) {
    clock.now = 1000;
    clock.stopAt = 1100;
    EXPECT_EXIT(RunFrameLoop(clock), testing::ExitedWithCode(1),
                "The music ended early\n[^\n]*velmorath.mp3: the music stopped at 1[01][0-9][0-9] "
                "ms, before the end at 306100 ms");
}

TEST_F(FrameLoopTest, EachFrameReadsTheClockOnceBeforeDrawing) {
    clock.now = 42;
    log.escapeAfter = 1;
    RunFrameLoop(clock);
    EXPECT_EQ(log.drawn.front(), 42);
    EXPECT_EQ(demoTime, log.done.back());
}

// The loop as it was before it slept: the same clock, but sleeping lets no time pass.
struct PollingClock : ScriptedClock {
    void Sleep(int32_t) override {}
};

TEST_F(FrameLoopTest, SleepingUntilJustBeforeTheFrameIsDueKeepsTheFrameTimes) {
    clock.now = 290000;
    RunFrameLoop(clock);
    const std::vector<int32_t> sleeping = log.done;

    PollingClock polling;
    polling.now = 290000;
    log.done.clear();
    running = true;
    RunFrameLoop(polling);

    EXPECT_EQ(log.done, sleeping);
    // Each wait reads t + 1 and sleeps to 1 ms before t + 15, then polls.
    EXPECT_EQ(clock.slept, std::vector<int32_t>(sleeping.size(), 13));
}

TEST(NextFrameDue, FromFifteenMillisecondsAfterTheLastFrame) {
    struct Case {
        int32_t last, position;
        bool due;
    };
    for (const Case c : {Case{1000, 1000, false}, Case{1000, 1014, false}, Case{1000, 1015, true},
                         Case{1000, 5000, true}, Case{0, -1, false}})
        EXPECT_EQ(NextFrameDue(c.last, c.position), c.due) << c.last << " " << c.position;
}

TEST_F(FrameLoopTest, WholePresentationRunsThroughInSeconds) {
    clock.now = 0;
    RunFrameLoop(clock);
    ASSERT_FALSE(log.done.empty());
    EXPECT_GE(log.done.back(), 306100);
    EXPECT_LT(log.done[log.done.size() - 2], 306100);
    EXPECT_EQ(log.done.size(), 306112u / 16 + 1); // frames at 0, 16, ..., 306112
}

} // namespace

namespace {

// A position that stands still before the show's end ends it too, reported as early.
TEST_F(FrameLoopTest, PositionThatStallsWithoutEndingStillEndsThePresentation) {
    clock.now = 2000;
    clock.stopAt = 2030;
    clock.reportsEnd = false;
    EXPECT_EXIT(RunFrameLoop(clock, 20), testing::ExitedWithCode(1),
                "velmorath.mp3: the music stopped at 20[0-3][0-9] ms, before the end at 306100 ms");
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
