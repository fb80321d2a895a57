/*
 * Checks the urchin scene from its one-time start through its timed updates to the GL calls of a
 * drawn frame. The start fills the curve and the spoke angles and sets two beat clocks; an update
 * moves the wave and the spin, and handles a beat in two steps, raising a counter to 1 on one
 * update and acting on it on the next. Times are set by hand through demoTime, and random results
 * are predicted by resetting the generator and drawing the same numbers first.
 */
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tiles.h"
#include "effects/Urchin.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
#include "shell/Resources.h"
#include "support/GlLines.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct UrchinTest : ::testing::Test {
    GlRecorder rec;
    // The numbers are the GL names the slots hold during a test; 71 and 64 come back in the
    // expected glBindTexture lines.
    NamedTextures textures{{&texFlare, 71}, {&texDirt4, 64}, {&texP3, 53}};

    void SetUp() override {
        BuildCircleTables();
        ResetRandom();
        demoTime = 219400;
        sceneStage = 51;
        // What the plate scene leaves: a turned small plate and even counters.
        sceneAngleX = 9.6;
        sceneAngleY = 0;
        sceneAngleZ = 0;
        sceneCounterA = 661;
        sceneCounterB = 1270;
        sceneCounterC = 540;
    }

    void Update(int32_t t) {
        demoTime = t;
        UrchinUpdate();
    }
};

TEST_F(UrchinTest, SceneStartBuildsCurveAndSpokesAndProgramsBothClocks) {
    // Holds the three angles of each spoke plus one more draw. The extra number is what the
    // generator must give next if the scene start took exactly three per spoke, and it is compared
    // at the end of the test.
    std::vector<int32_t> draws;
    for (int i = 0; i < 3 * urchinSpokeCount + 1; ++i)
        draws.push_back(RandomInt(360));
    ResetRandom();

    UrchinSceneStart();

    EXPECT_EQ(sceneStage, 61);
    EXPECT_EQ(scenePosX, 0);
    EXPECT_EQ(scenePosY, 0);
    EXPECT_EQ(scenePosZ, -6);
    for (int k = 1; k <= urchinCurveLength; ++k) {
        const UrchinCurvePoint& p = urchinCurve[k];
        // The phases run from 360 at point 1 to 630 at point 10, so a spoke shows only part of a
        // wave.
        EXPECT_EQ(p.phase, 30 * k + 330);
        EXPECT_DOUBLE_EQ(p.x, k / 5.0);
        EXPECT_DOUBLE_EQ(p.y, 4 * circleCos[30 * k + 330]);
        EXPECT_EQ(p.z, 0);
    }
    // Angles drawn x, y, z per spoke, spoke after spoke.
    for (int s = 1; s <= urchinSpokeCount; ++s) {
        EXPECT_EQ(urchinSpoke[s].x, draws[3 * (s - 1)]) << s;
        EXPECT_EQ(urchinSpoke[s].y, draws[3 * (s - 1) + 1]) << s;
        EXPECT_EQ(urchinSpoke[s].z, draws[3 * (s - 1) + 2]) << s;
    }
    EXPECT_EQ(beatInterval, 900);
    EXPECT_EQ(beatInterval2, 450);
    EXPECT_EQ(beatNext, 219400 + 900);
    EXPECT_EQ(beatNext2, 219400 + 450);
    EXPECT_EQ(tileImage, &texP3);
    EXPECT_EQ(tileU0, 0);
    EXPECT_EQ(tileShiftX, -1.25);
    // The spin and the pending flags go on from the plate scene.
    EXPECT_EQ(sceneAngleX, 9.6);
    EXPECT_EQ(sceneCounterB, 1270);
    EXPECT_EQ(sceneCounterC, 540);

    // Later calls of the span change nothing and draw no random numbers.
    scenePosZ = -2;
    // A start that ran again here would move the jump beat to 220600 and put the ball back at -6.
    demoTime = 219700;
    UrchinSceneStart();
    EXPECT_EQ(scenePosZ, -2);
    EXPECT_EQ(beatNext, 219400 + 900);
    EXPECT_EQ(RandomInt(360), draws.back());
}

TEST_F(UrchinTest, PlateLeftoversAreNoPendingEvents) {
    UrchinSceneStart();
    ResetRandom();
    // Notes the generator's first number and then rewinds it, so any draw made by the update would
    // show as a different number below.
    const int32_t firstDraw = RandomInt(1000);
    ResetRandom();

    // This is before both beats, 219850 and 220300. Only a counter of exactly 1 means a pending
    // event, so the leftover 1270 and 540 must cause neither a jump nor a tile step.
    Update(219415);

    EXPECT_EQ(scenePosX, 0);
    EXPECT_EQ(scenePosY, 0);
    EXPECT_EQ(scenePosZ, -6);
    EXPECT_EQ(beatNext, 219400 + 900);
    EXPECT_EQ(beatNext2, 219400 + 450);
    EXPECT_EQ(RandomInt(1000), firstDraw); // no jump drew
    EXPECT_NEAR(sceneAngleX, 9.8, 1e-12);
    EXPECT_NEAR(sceneAngleY, 0.2, 1e-12);
    EXPECT_NEAR(sceneAngleZ, 0.2, 1e-12);
}

TEST_F(UrchinTest, WavePhaseReaches1280ThenWrapsToTwenty) {
    UrchinSceneStart();
    // The phase goes up by 2, and 1280 is still used as a table index before the next step
    // restarts at 20. Point 4 starts at 20 to show that the restart value itself moves on
    // normally.
    urchinCurve[3].phase = 1278;
    urchinCurve[4].phase = 20;

    Update(219415);
    EXPECT_EQ(urchinCurve[3].phase, 1280);
    EXPECT_DOUBLE_EQ(urchinCurve[3].y, 4 * circleCos[1280]);
    EXPECT_EQ(urchinCurve[4].phase, 22);

    Update(219430);
    EXPECT_EQ(urchinCurve[3].phase, 20);
    EXPECT_DOUBLE_EQ(urchinCurve[3].y, 4 * circleCos[20]);
    EXPECT_EQ(urchinCurve[4].phase, 24);
}

TEST_F(UrchinTest, JumpIsSeenOnOneUpdateAndCarriedOutOnTheNext) {
    UrchinSceneStart();
    ResetRandom();
    // Separate statements fix the order of the draws as x, y, z; a different order in the update
    // would give another place.
    const double x = RandomInt(300) / 100.0 - 1.5;
    const double y = RandomInt(300) / 100.0 - 1.5;
    const double z = -(RandomInt(80) / 10.0);
    ResetRandom();
    beatNext2 = 999999; // keep the tile clock out of the way

    Update(220299); // one ms early: nothing
    EXPECT_NE(sceneCounterC, 1);
    Update(220300); // at the beat: seen
    EXPECT_EQ(sceneCounterC, 1);
    EXPECT_EQ(scenePosZ, -6);
    EXPECT_EQ(beatNext, 220300);

    // The old beat of 220300 is still in the past when this update begins, so it has to be
    // replaced without raising the counter again. The new one is 221215, counted from now and not
    // from the missed beat.
    Update(220315); // carried out, timed from this update
    EXPECT_DOUBLE_EQ(scenePosX, x);
    EXPECT_DOUBLE_EQ(scenePosY, y);
    EXPECT_DOUBLE_EQ(scenePosZ, z);
    EXPECT_EQ(beatNext, 220315 + 900);
    EXPECT_EQ(sceneCounterC, 0);

    Update(220330); // cannot fire on two consecutive updates
    EXPECT_DOUBLE_EQ(scenePosX, x);
    EXPECT_EQ(sceneCounterC, 0);
}

TEST_F(UrchinTest, JumpCoversItsRangeDownToTheViewer) {
    UrchinSceneStart();
    double minZ = 0, maxZ = -10, minX = 10, maxX = -10;
    int32_t t = 219400;
    // Setting the counter by hand makes every update jump without waiting for a beat. With 300
    // steps in x and 80 in z, 5000 jumps are enough to meet both ends, and the reset generator
    // makes the run repeatable. The largest draws give 299 / 100 - 1.5 = 1.49 and -(79 / 10) =
    // -7.9.
    for (int jump = 0; jump < 5000; ++jump) {
        sceneCounterC = 1;
        Update(t += 15);
        minX = std::min(minX, scenePosX);
        maxX = std::max(maxX, scenePosX);
        minZ = std::min(minZ, scenePosZ);
        maxZ = std::max(maxZ, scenePosZ);
    }
    EXPECT_DOUBLE_EQ(minX, -1.5);
    EXPECT_DOUBLE_EQ(maxX, 1.49);
    EXPECT_DOUBLE_EQ(minZ, -7.9);
    EXPECT_EQ(maxZ, 0);
}

TEST_F(UrchinTest, TileStepIsSeenOnOneUpdateAndCarriedOutOnTheNext) {
    UrchinSceneStart();
    // Moves the jump beat out of reach; it would otherwise fall due at 220300, within this test.
    beatNext = 999999;

    tileBurst = true; // a step ends a burst: shows when the step is taken

    Update(219850);
    EXPECT_EQ(sceneCounterB, 1);
    EXPECT_EQ(beatNext2, 219850);
    EXPECT_TRUE(tileBurst);
    Update(219865);
    EXPECT_EQ(sceneCounterB, 0);
    EXPECT_FALSE(tileBurst);
    // The next step is due at 220315, counted from the update that acted; counting from the beat
    // itself would give 220300.
    EXPECT_EQ(beatNext2, 219865 + 450);
    Update(220314);
    EXPECT_EQ(sceneCounterB, 0);
    Update(220315);
    EXPECT_EQ(sceneCounterB, 1);
}

// Draws one frame in SetUp, so the tests only read the recorder. The place and angles are set
// after the scene start, which would overwrite the place. Spokes 49 and 50 get different angles so
// that a shell turned by the wrong one of them is noticed.
struct DrawnUrchin : UrchinTest {
    void SetUp() override {
        UrchinTest::SetUp();
        UrchinSceneStart();
        scenePosX = 0.5;
        scenePosY = -1;
        scenePosZ = -4;
        sceneAngleX = 1;
        sceneAngleY = 2;
        sceneAngleZ = 3;
        urchinSpoke[1] = {10, 20, 30};
        urchinSpoke[49] = {100, 110, 120};
        urchinSpoke[50] = {40, 50, 60};
        DrawUrchin();
    }
};

// The ball's place and spin, which begin every spoke, every sprite and the shell: each starts from
// the identity, so nothing carries over from the one before.
const std::vector<std::string> ballFrame = {"glLoadIdentity()", "glTranslatef(0.5, -1, -4)",
                                            "glRotatef(1, 1, 0, 0)", "glRotatef(2, 0, 1, 0)",
                                            "glRotatef(3, 0, 0, 1)"};

TEST_F(DrawnUrchin, DrawsFiftyWavySpokesFromTheCentre) {
    EXPECT_EQ(FormatCall(rec.calls[0]), "glColor4f(1, 1, 1, 1)");
    std::vector<std::string> expected = ballFrame;
    AppendLines(expected, {"glRotatef(10, 1, 0, 0)", "glRotatef(20, 0, 1, 0)",
                           "glRotatef(30, 0, 0, 1)", "glBegin(3)", "glVertex3f(0, 0, 0)"});
    const std::vector<std::string> lines = CallLines(rec);
    ASSERT_GT(lines.size(), 23u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 11), expected);
    for (int k = 1; k <= urchinCurveLength; ++k) {
        const GlCall& v = rec.calls[10 + k];
        ASSERT_EQ(v.name, "glVertex3f");
        EXPECT_EQ(v.args[0], static_cast<float>(k / 5.0));
        EXPECT_EQ(v.args[1], static_cast<float>(urchinCurve[k].y));
        EXPECT_EQ(v.args[2], 0);
    }
    EXPECT_EQ(lines[21], "glEnd()");

    size_t strips = 0;
    for (const GlCall& c : rec.Named("glBegin"))
        strips += c.args[0] == GL_LINE_STRIP;
    EXPECT_EQ(strips, 50u);
    // Each of the 50 strips has the centre and 10 curve points. The 501 quads are one centre flare
    // and a sprite on each of the 50 * 10 points.
    EXPECT_EQ(rec.Count("glVertex3f"), 50u * 11 + 501 * 4);
    EXPECT_EQ(rec.Count("glBegin"), 50u + 501);
}

TEST_F(DrawnUrchin, FlaresFaceTheViewer) {
    const std::vector<std::string> lines = CallLines(rec);
    // The centre flare follows the spokes, with the ball's place and no rotation.
    const size_t centre = 1 + 50 * 21;
    std::vector<std::string> expected = {"glEnable(3553)", "glBindTexture(3553, 71)",
                                         "glLoadIdentity()", "glTranslatef(0.5, -1, -4)"};
    AppendLines(expected, TexQuadLines("0.1"));
    // The first sprite: spoke 1, point 1.
    AppendLines(expected, ballFrame);
    // After the move to the curve point, the six turns are undone last one first, the spoke's and
    // then the ball's. Any other order would leave the sprite tilted.
    AppendLines(expected,
                {"glRotatef(10, 1, 0, 0)", "glRotatef(20, 0, 1, 0)", "glRotatef(30, 0, 0, 1)",
                 FormatCall({"glTranslatef", {0.2f, static_cast<float>(urchinCurve[1].y), 0}, {}}),
                 "glRotatef(-30, 0, 0, 1)", "glRotatef(-20, 0, 1, 0)", "glRotatef(-10, 1, 0, 0)",
                 "glRotatef(-3, 0, 0, 1)", "glRotatef(-2, 0, 1, 0)", "glRotatef(-1, 1, 0, 0)"});
    AppendLines(expected, TexQuadLines("0.035"));
    ASSERT_GT(lines.size(), centre + expected.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + centre, lines.begin() + centre + expected.size()),
        expected);
}

TEST_F(DrawnUrchin, ShellTakesSpokeFiftysOrientation) {
    const std::vector<std::string> lines = CallLines(rec);
    const std::vector<GlCall>& calls = rec.calls;
    ASSERT_GE(calls.size(), 17u);
    const size_t n = calls.size();
    std::vector<std::string> expected = {"glDisable(3553)"};
    AppendLines(expected, ballFrame);
    AppendLines(expected,
                {"glRotatef(40, 1, 0, 0)", "glRotatef(50, 0, 1, 0)", "glRotatef(60, 0, 0, 1)"});
    // The frame ends with 17 calls: these 9 set the shell's orientation, and the 8 from
    // gluNewQuadric on draw it.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 17, lines.end() - 8), expected);

    EXPECT_EQ(calls[n - 8].name, "gluNewQuadric");
    const std::vector<std::string> names = {"gluQuadricTexture", "glColor4f", "glEnable",
                                            "glBindTexture",     "gluSphere", "glDisable",
                                            "gluDeleteQuadric"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(calls[n - 7 + i].name, names[i]);
    EXPECT_EQ(calls[n - 7].args[1], 1);
    EXPECT_EQ(lines[n - 6], "glColor4f(0.8, 0.8, 0.7, 0.8)");
    EXPECT_EQ(lines[n - 4], "glBindTexture(3553, 64)");
    const GlCall& sphere = calls[n - 3];
    // The first argument is the quadric's handle, which differs from run to run, so it is left out
    // here and compared between the calls below.
    EXPECT_EQ(std::vector<double>(sphere.args.begin() + 1, sphere.args.end()),
              (std::vector<double>{2.4, 15, 15}));
    EXPECT_EQ(calls[n - 7].args[0], sphere.args[0]);
    EXPECT_EQ(calls[n - 1].args[0], sphere.args[0]);
    EXPECT_EQ(sceneQuadric, nullptr);
}

} // namespace
