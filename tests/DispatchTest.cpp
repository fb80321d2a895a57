// One frame of the dispatch with the real schedule and the real effects: which of the opening's
// effects a frame draws, in which order, at the boundaries of their time windows.
#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/Tiles.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
#include "shell/Program.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Labels = std::vector<std::string>;

// Names the opening's effects by the calls that begin them: load identity, translate, (the
// jittered tiles set their colour here), enable texturing, bind their picture.
std::string EffectAt(const std::vector<GlCall>& calls, size_t bind) {
    // An empty result means that the bind starts none of the opening's effects. The second bind of
    // a cross-fade ends up here too: it follows glEnd, so neither start pattern fits and the
    // effect is counted once.
    if (bind < 3)
        return "";
    const bool plainStart = calls[bind - 3].name == "glLoadIdentity" &&
                            calls[bind - 2].name == "glTranslatef" &&
                            calls[bind - 1].name == "glEnable";
    // Looks one call further back than the plain start, hence its own bound. The two patterns
    // exclude each other: at bind - 2 this one has glColor4f, the plain one glTranslatef.
    const bool jitteredStart = bind >= 4 && calls[bind - 4].name == "glLoadIdentity" &&
                               calls[bind - 3].name == "glTranslatef" &&
                               calls[bind - 2].name == "glColor4f" &&
                               calls[bind - 1].name == "glEnable";
    const std::string slot = SlotNameOf(static_cast<uint32_t>(calls[bind].args[1]));
    // tileImage points to a slot, so both the pointer and the slot are checked before the name is
    // read. Comparing with the current slot keeps the tiles recognisable when they use another
    // picture.
    const bool tilePicture = tileImage && *tileImage && slot == SlotNameOf((*tileImage)->glName);
    if (jitteredStart)
        return tilePicture ? "TilesJittered" : "";
    if (!plainStart)
        return "";
    if (slot == "texDirt")
        return "Speck";
    if (slot == "texDirt2")
        return "Flash";
    if (slot == "texDirt4")
        return "Blotch";
    if (slot == "texDirt5")
        return "Veil";
    if (tilePicture)
        return "Tiles";
    if (fadeImage[1] && *fadeImage[1] && slot == SlotNameOf((*fadeImage[1])->glName)) {
        // The cross-fade binds its second picture right after the first square.
        const size_t next = bind + 13;
        // Between the two binds of a cross-fade lie glColor4f, glBegin, glNormal3f, four pairs of
        // glTexCoord2f and glVertex3f, and glEnd: 1 + 1 + 1 + 8 + 1 = 12 calls, so the second bind
        // is the 13th call after the first. A change to how a square is drawn has to be followed
        // here.
        return next < calls.size() && calls[next].name == "glBindTexture" ? "CrossFade" : "Pulse";
    }
    return "";
}

// The opening's effects and the layer markers, in call order.
Labels FrameLabels(const GlRecorder& rec) {
    Labels labels;
    for (size_t i = 0; i < rec.calls.size(); ++i) {
        const GlCall& call = rec.calls[i];
        if (call.name[0] == '@') {
            labels.push_back(call.name);
        } else if (call.name == "glBindTexture") {
            const std::string effect = EffectAt(rec.calls, i);
            if (!effect.empty())
                labels.push_back(effect);
        }
    }
    return labels;
}

size_t CountOf(const Labels& labels, const std::string& label) {
    return static_cast<size_t>(std::count(labels.begin(), labels.end(), label));
}

// Writes into the recorder's own list, so markers and GL calls share one order. A recorder must be
// active, which the fixture's rec provides.
void Mark(const char* name) {
    activeRecorder->calls.push_back(GlCall{name, {}, {}});
}

double tileYAtLayer7 = 0;

// The spies are separate functions because a layer entry is an EffectProc called without
// arguments, so one shared function could not tell which layer called it.
void SpyLayer1() {
    Mark("@1");
}
void SpyLayer2() {
    Mark("@2");
}
void SpyLayer3() {
    Mark("@3");
}
void SpyLayer4() {
    Mark("@4");
}
void SpyLayer5() {
    Mark("@5");
}
void SpyLayer6() {
    Mark("@6");
}
void SpyLayer7() {
    tileYAtLayer7 = tileY[0];
    Mark("@7");
}
void SpyLayer8() {
    Mark("@8");
}

struct DispatchTest : ::testing::Test {
    TestSlots slots;
    GlRecorder rec;

    // The timeline is global, so it is emptied before the real schedule is built. The jitter is
    // zeroed after the set-up calls, and the recorder is cleared last so that tests see no GL
    // calls from here.
    void SetUp() override {
        BuildCircleTables();
        CreateSceneObjects();
        ResetRandom();
        ClearTimeline();
        BuildTimeline();
        PrepareFirstFrame();
        for (double& j : jitterTable)
            j = 0;
        rec.Clear();
    }
    void TearDown() override {
        ClearTimeline();
        ReleaseSceneObjects();
    }

    // Clears the recorder first, so the labels are this frame's alone, and sets demoTime, which
    // effects read besides the t passed on. The @swap marker parts what DrawPhase draws from what
    // AdvancePhase does after it.
    Labels Frame(int32_t t) {
        rec.Clear();
        demoTime = t;
        DrawPhase(t);
        Mark("@swap");
        AdvancePhase(t);
        return FrameLabels(rec);
    }

    // Overwrites whatever the schedule holds at t in each layer, so those effects do not run;
    // other times keep theirs. The spies are reached only if Frame is then called with the same t.
    void SpyOnLayers(int32_t t) {
        const EffectProc spies[] = {SpyLayer1, SpyLayer2, SpyLayer3, SpyLayer4,
                                    SpyLayer5, SpyLayer6, SpyLayer7, SpyLayer8};
        Layer* const layers[] = {&layer1, &layer2, &layer3, &layer4,
                                 &layer5, &layer6, &layer7, &layer8};
        for (int i = 0; i < 8; ++i)
            (*layers[i])[static_cast<size_t>(t)] = spies[i];
    }
};

TEST_F(DispatchTest, FrameDuringABeatCallsEverythingInOrder) {
    sceneStage = 11;
    // The beat began 100 ms before the frame and runs to 20200, so the flash and the jittered
    // tiles are drawn and the plain tiles are not.
    beatNext = 19900;
    SpyOnLayers(20000);
    EXPECT_EQ(Frame(20000), (Labels{"@1", "@2", "CrossFade", "@3", "@4", "Speck", "@5", "@6",
                                    "Flash", "TilesJittered", "@swap", "@7", "@8"}));
    EXPECT_EQ(beatNext, 19900) << "the beat goes on until 300 ms after it began";
}

TEST_F(DispatchTest, FrameBetweenBeatsDrawsAndSlidesThePlainTiles) {
    sceneStage = 11;
    beatNext = 21000;
    SpyOnLayers(20000);
    EXPECT_EQ(Frame(20000), (Labels{"@1", "@2", "CrossFade", "@3", "Tiles", "@4", "Speck", "@5",
                                    "@6", "@swap", "@7", "@8"}));
    EXPECT_DOUBLE_EQ(tileYAtLayer7, -2.5 + 0.7) << "the tiles slid before layer 7";
}

TEST_F(DispatchTest, LastFrameOfABeatStillFlashesAndSetsTheNextBeat) {
    sceneStage = 11;
    // 19700 + 300 = 20000, so the beat ends in this very frame. It still flashes, and the next
    // beat is set 1000 ms after the frame, not after the old beat's start.
    beatNext = 19700;
    const Labels labels = Frame(20000);
    EXPECT_EQ(CountOf(labels, "Flash"), 1u);
    EXPECT_EQ(beatNext, 21000);
}

TEST_F(DispatchTest, FirstFrameOpensTheShow) {
    const uint32_t loading = TestName(texLoading);
    EXPECT_EQ(Frame(0), (Labels{"Pulse", "Speck", "@swap"}));
    EXPECT_EQ(sceneStage, 1);
    EXPECT_EQ(texLoading, nullptr);
    ASSERT_EQ(rec.Count("glDeleteTextures"), 1u);
    EXPECT_EQ(rec.Named("glDeleteTextures")[0].args[1], loading);
    EXPECT_EQ(rec.Named("glColor4f")[0].args[3], 0) << "the first pulse is invisible";
}

TEST_F(DispatchTest, BuiltInBeatFlashesFrom1000ForAbout300Ms) {
    std::vector<std::pair<int32_t, int32_t>> beats; // first and last flashing frame
    for (int32_t t = 0; t <= 4000; t += 15) {
        const Labels labels = Frame(t);
        const bool flash = CountOf(labels, "Flash") == 1;
        EXPECT_EQ(CountOf(labels, "TilesJittered"), flash ? 1u : 0u) << t;
        if (flash && (beats.empty() || beats.back().second != t - 15))
            beats.push_back({t, t});
        else if (flash)
            beats.back().second = t;
    }
    // The beat due at 1000 first shows at 1005 and ends at 1305, the first frame at or past 1300.
    // The next is due 1000 ms after that frame, at 2305, so it shows from 2310 to 2610; the third
    // is due at 3610 and shows from 3615.
    EXPECT_EQ(beats,
              (std::vector<std::pair<int32_t, int32_t>>{{1005, 1305}, {2310, 2610}, {3615, 3915}}));
}

struct Window {
    int32_t t;
    int32_t stage;    // sceneStage before the frame
    int32_t beatNext; // beatNext before the frame
    Labels present;   // each exactly once
    Labels absent;
};

TEST_F(DispatchTest, TimeWindowsBeginAndEndOnTheirBounds) {
    // Neighbouring rows sit on both sides of a bound, such as 12999 and 13000. An effect named in
    // neither list is not checked in that row.
    const Window windows[] = {
        {12999, 1, 14000, {"Pulse", "Speck"}, {"CrossFade", "Tiles"}},
        // The 13 s set-up runs first in the frame: stage 11, and the tiles appear at once.
        {13000, 1, 14000, {"CrossFade", "Tiles", "Speck"}, {"Pulse", "Flash"}},
        {41999, 11, 43000, {"CrossFade", "Tiles", "Speck"}, {"Flash"}},
        // TunnelSceneStart takes stage 11 to 12: only layer 4 draws the tiles from here on.
        {42000, 11, 43000, {"CrossFade", "Tiles", "Speck"}, {"Flash"}},
        {42349, 12, 42000, {"Flash", "TilesJittered", "Tiles"}, {}},
        {42350, 12, 42000, {"Tiles"}, {"Flash", "TilesJittered"}},
        {202379, 45, 0, {"CrossFade", "Tiles"}, {}},
        {290999, 71, 0, {"Speck", "Tiles", "Veil"}, {"CrossFade"}},
        {291000, 71, 0, {}, {"Speck", "Tiles", "Veil"}},
    };
    for (const Window& w : windows) {
        sceneStage = w.stage;
        beatNext = w.beatNext;
        // The rows share one fixture, so fades and tiles are reset to keep one row's frame from
        // affecting the next.
        InitCrossFade();
        InitTiles();
        const Labels labels = Frame(w.t);
        for (const std::string& label : w.present)
            EXPECT_EQ(CountOf(labels, label), 1u) << label << " at " << w.t;
        for (const std::string& label : w.absent)
            EXPECT_EQ(CountOf(labels, label), 0u) << label << " at " << w.t;
    }
}

// One settle pass of 0.001 per call: the offset shows how often the tiles slid. beatNext 41800 is
// a beat still in progress (the dispatch moves it on only 300 ms after it began).
TEST_F(DispatchTest, TilesSlideAfterTheSwapThroughTheDispatchUntil41999ThenThroughLayer7) {
    struct Case {
        int32_t t;
        int32_t beatNext;
        int passes;
    };
    for (const Case c : {Case{12999, 14000, 0}, Case{13000, 14000, 1}, Case{41999, 43000, 1},
                         Case{41999, 41800, 0}, Case{42000, 43000, 1}, Case{42000, 41800, 1}}) {
        sceneStage = 12;
        beatNext = c.beatNext;
        InitTiles();
        // Set after InitTiles so that the reset cannot undo it. One pass takes the offset from
        // 0.05 to 0.049; sliding through both the dispatch and layer 7 would leave 0.048.
        tileBurst = true;
        tileOffsetX[0] = 0.05;
        Frame(c.t);
        EXPECT_NEAR(tileOffsetX[0], 0.05 - 0.001 * c.passes, 1e-12) << "t = " << c.t;
    }
}

TEST_F(DispatchTest, StageElevenDrawsThePlainTilesOnlyBetweenBeats) {
    struct Case {
        int32_t stage, beatNext;
        size_t tiles;
    };
    // A beat is on as soon as t reaches beatNext, so at t = 30000 the value 30000 already hides
    // the plain tiles and 30001 does not. Stages 10 and 12 show that the stage must be exactly 11
    // at this time.
    for (const Case c :
         {Case{11, 30001, 1}, Case{11, 30000, 0}, Case{12, 30001, 0}, Case{10, 30001, 0}}) {
        sceneStage = c.stage;
        beatNext = c.beatNext;
        EXPECT_EQ(CountOf(Frame(30000), "Tiles"), c.tiles) << c.stage << " " << c.beatNext;
    }
}

// Stage 46 draws one number per frame and adds a cross-fade when it is 3 or 4.
TEST_F(DispatchTest, StageFortySixAddsACrossFadeInTwoFramesOfFive) {
    struct Case {
        int32_t t;
        size_t always; // cross-fades the time window itself draws
    };
    for (const Case c : {Case{30000, 1}, Case{202380, 0}, Case{205000, 0}}) {
        int extra = 0;
        for (int frame = 0; frame < 200; ++frame) {
            sceneStage = 46;
            beatNext = 0;
            InitCrossFade();
            // Predicts the frame's random number: reset, skip as many numbers as the frame index,
            // look at the next one, then reset and skip again so that the dispatch draws that same
            // number. This works only while nothing earlier in the frame takes a random number.
            ResetRandom();
            for (int i = 0; i < frame; ++i)
                RandomInt(5);
            const bool draws = RandomInt(5) > 2;
            ResetRandom();
            for (int i = 0; i < frame; ++i)
                RandomInt(5);
            const size_t fades = CountOf(Frame(c.t), "CrossFade");
            ASSERT_EQ(fades, c.always + (draws ? 1 : 0)) << "t = " << c.t << " frame " << frame;
            extra += draws;
        }
        // 200 x 2 / 5 = 80 extra fades are expected. The check in each frame follows whatever the
        // generator gives, so this one makes sure that both outcomes really occurred.
        EXPECT_NEAR(extra, 80, 25);
    }
}

} // namespace
