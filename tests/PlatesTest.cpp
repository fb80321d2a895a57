/*
 * Plays the plate scene's start, update and draw functions against the shared scene globals and
 * compares the GL calls held by the recorder. The start sets the counters; an update turns them
 * into table lookups left in scenePosX and scenePosZ and then steps them; the draw uses those two
 * values as alphas and sceneAngleX as a turn. The tests can set the globals by hand, so one
 * function can be checked without running the others first.
 */
#include "effects/Plates.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "engine/ImageTexture.h"
#include "shell/Resources.h"
#include "support/GlLines.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct PlatesTest : ::testing::Test {
    GlRecorder rec;
    // The numbers are the GL names that reappear in the expected delete and bind lines. 63 and 65
    // must outlive the scene start, because the plates are drawn with them.
    NamedTextures textures{{&texBScream1, 41}, {&texBScream4, 44}, {&texBScream5, 45},
                           {&texP2, 52},       {&texDirt3, 63},    {&texDirt5, 65}};

    void SetUp() override {
        BuildCircleTables();
        sceneStage = 46;
        // The 7s and 1s differ from what the start writes (0 and 540), so a reset that is left out
        // shows up.
        scenePosX = scenePosY = scenePosZ = 7;
        sceneAngleX = sceneAngleY = sceneAngleZ = 7;
        sceneCounterA = sceneCounterB = sceneCounterC = 1;
    }
};

TEST_F(PlatesTest, SceneStartRestoresAdditiveBlendAndReleasesScreamTextures) {
    PlateSceneStart();

    EXPECT_EQ(sceneStage, 51);
    // 770 is GL_SRC_ALPHA and 1 is GL_ONE. The whole list is compared, so an extra call or another
    // order fails too.
    const std::vector<std::string> expected = {"glBlendFunc(770, 1)", "glDeleteTextures(1, 41)",
                                               "glDeleteTextures(1, 44)", "glDeleteTextures(1, 45)",
                                               "glDeleteTextures(1, 52)"};
    EXPECT_EQ(CallLines(rec), expected) << rec.Dump();
    EXPECT_EQ(texBScream1, nullptr);
    EXPECT_EQ(texBScream4, nullptr);
    EXPECT_EQ(texBScream5, nullptr);
    EXPECT_EQ(texP2, nullptr);
    ASSERT_NE(texDirt3, nullptr);
    ASSERT_NE(texDirt5, nullptr);

    for (double v : {scenePosX, scenePosY, scenePosZ, sceneAngleX, sceneAngleY, sceneAngleZ})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(sceneCounterA, 540);
    EXPECT_EQ(sceneCounterB, 540);
    EXPECT_EQ(sceneCounterC, 540);

    // The rest of the span finds the stage raised and leaves everything alone.
    rec.Clear();
    // 700 is neither the start value nor the fixture's, so a second reset would be noticed.
    sceneCounterA = 700;
    PlateSceneStart();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(sceneCounterA, 700);
}

TEST_F(PlatesTest, CountersWrapToTwentyAfterReaching1270) {
    struct Case {
        int32_t a, nextA, b, nextB;
    };
    // A steps by 1 and B by 2. From 1270 both go to 20, and B meets 1270 exactly because it stays
    // even: 1268, 1270, 20, 22.
    const Case cases[] = {
        {540, 541, 540, 542}, {1269, 1270, 1268, 1270}, {1270, 20, 1270, 20}, {20, 21, 20, 22}};
    for (const Case& c : cases) {
        sceneCounterA = c.a;
        sceneCounterB = c.b;
        PlateUpdate();
        EXPECT_EQ(sceneCounterA, c.nextA) << c.a;
        EXPECT_EQ(sceneCounterB, c.nextB) << c.b;
        // The alphas read the tables at the counters' values before the step.
        EXPECT_DOUBLE_EQ(scenePosX, std::fabs(2 * circleCos[c.a])) << c.a;
        EXPECT_DOUBLE_EQ(scenePosZ, std::fabs(circleCos[c.b])) << c.b;
    }
}

TEST_F(PlatesTest, CountersStayInTableAndNeverHandTheUrchinAPendingFlag) {
    PlateSceneStart();
    // Longer than the scene lasts at the fastest frame rate (12.6 s at 15 ms per frame).
    for (int frame = 1; frame <= 3000; ++frame) {
        // From 540, B needs 365 updates to reach 1270, so 3000 frames take both counters through
        // the wrap more than once.
        PlateUpdate();
        ASSERT_GE(sceneCounterA, 20);
        ASSERT_LE(sceneCounterA, 1270);
        ASSERT_GE(sceneCounterB, 20);
        ASSERT_LE(sceneCounterB, 1270);
        ASSERT_EQ(sceneCounterB % 2, 0) << frame;
        ASSERT_EQ(sceneCounterC, 540);
        // The bound for X is twice that for Z because X is built from twice the table entry.
        ASSERT_LE(scenePosX, 0.4);
        ASSERT_LE(scenePosZ, 0.2);
    }
    // 3000 steps of 0.08 make 240; the tolerance allows for rounding that builds up over the
    // additions.
    EXPECT_NEAR(sceneAngleX, 3000 * 0.08, 1e-9);
    EXPECT_EQ(sceneAngleY, 0);
    EXPECT_EQ(sceneAngleZ, 0);
}

TEST_F(PlatesTest, PlatesAreInvisibleAtARightAngle) {
    // Index 315 is 1.57 rad, the entry nearest a right angle.
    sceneCounterA = 315;
    sceneCounterB = 315;
    PlateUpdate();
    EXPECT_LT(scenePosX, 0.002);
    EXPECT_LT(scenePosZ, 0.001);
}

TEST_F(PlatesTest, DrawsTwoDirtPlatesAndTheTurningSmallPlate) {
    // These values are exact in binary, so the float arguments print without rounding digits.
    scenePosX = 0.25;
    scenePosZ = 0.125;
    sceneAngleX = 12.5;
    DrawPlates();

    std::vector<std::string> expected = {"glLoadIdentity()", "glTranslatef(-0.3, -0.5, -5)",
                                         "glEnable(3553)", "glBindTexture(3553, 63)",
                                         "glColor4f(1, 1, 1, 0.125)"};
    AppendLines(expected, TexQuadLines("3.4"));
    // No glLoadIdentity comes before this translation, so it adds to the first one and puts the
    // second plate at z = -5.1. The texture bound for the first plate stays in use.
    AppendLines(expected, {"glTranslatef(0, 0, -0.1)", "glColor4f(1, 1, 1, 0.25)"});
    AppendLines(expected, TexQuadLines("2.4"));
    AppendLines(expected,
                {"glLoadIdentity()", "glTranslatef(0, 0, -1.2)", "glBindTexture(3553, 65)",
                 "glColor4f(1, 1, 1, 0.5)", "glRotatef(12.5, 0, 0, 1)"});
    AppendLines(expected, TexQuadLines("0.8"));
    expected.push_back("glDisable(3553)");
    EXPECT_EQ(CallLines(rec), expected) << rec.Dump();
}

} // namespace
