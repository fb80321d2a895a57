/*
 * Checks a ball that follows a path read from the circle tables, jumps on beats and is drawn as
 * nested spheres. All state is in globals: sceneCounterA and sceneCounterB index the tables for x
 * and z, sceneCounterC marks a beat that was seen but not yet acted on, and beatNext is compared
 * with demoTime. Tests call BallSceneStart first and then UpdateAt with the times they need.
 * DrawGlowBall takes the position and angles that the last update left.
 */
#include "effects/GlowBall.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
#include "engine/SpeckField.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

namespace {

struct GlowBallTest : ::testing::Test {
    GlRecorder rec;

    void SetUp() override {
        BuildCircleTables();
        // Names 21, 22 and 23 follow the order of the slots, so a delete call can be matched to
        // its slot by number.
        int name = 21;
        for (TextureSlot* slot : {&texBhand1, &texBhand4, &texP1}) {
            *slot = new ImageTexture;
            (*slot)->glName = name++;
        }
        speckField = new SpeckField;
        speckField->speckTexture = new DynamicTexture;
        // Different from the slot names, so the bind check in the drawing test can only match the
        // speck texture.
        speckField->speckTexture->glName = 90;
        sceneStage = 21;
        beatNext = 105000;
        demoTime = 106110;
        ResetRandom();
    }
    void TearDown() override {
        for (TextureSlot* slot : {&texBhand1, &texBhand4, &texP1}) {
            delete *slot;
            *slot = nullptr;
        }
        // The fixture owns both objects, and the texture is reached through the field, so it has
        // to go first.
        delete speckField->speckTexture;
        delete speckField;
        speckField = nullptr;
    }

    // One frame's update at time t.
    void UpdateAt(int32_t t) {
        demoTime = t;
        BallSceneUpdate();
    }
};

TEST_F(GlowBallTest, SceneStartReleasesOnceAndMakesBeatDueAtOnce) {
    BallSceneStart();
    EXPECT_EQ(sceneStage, 31);
    for (TextureSlot slot : {texBhand1, texBhand4, texP1})
        EXPECT_EQ(slot, nullptr);
    const auto deleted = rec.Named("glDeleteTextures");
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[0].args[1], 21);
    EXPECT_EQ(deleted[1].args[1], 22);
    EXPECT_EQ(deleted[2].args[1], 23);
    EXPECT_EQ(beatInterval, 1940);
    // 1000 lies far before demoTime, so the very first update finds a beat due.
    EXPECT_EQ(beatNext, 1000);
    EXPECT_EQ(sceneCounterA, 540);
    EXPECT_EQ(sceneCounterB, 540);
    EXPECT_EQ(sceneCounterC, 0);
    EXPECT_DOUBLE_EQ(scenePosX, 0.5);
    EXPECT_DOUBLE_EQ(scenePosZ, -2.5);

    // A mark: with sceneStage at 31 the second start must neither reset the path nor release
    // anything again.
    sceneCounterA = 700;
    demoTime = 106500;
    BallSceneStart();
    EXPECT_EQ(sceneCounterA, 700);
    EXPECT_EQ(rec.Count("glDeleteTextures"), 3u);
}

// An update places the ball from the current indices, then advances them by 3 and 4, and handles
// the beat last. The first update uses 540 and leaves 543 and 544; the second still places the
// ball from 543 and then overwrites the indices with the jump.
TEST_F(GlowBallTest, FirstJumpHappensOnSecondUpdate) {
    BallSceneStart();
    UpdateAt(106125);
    EXPECT_DOUBLE_EQ(scenePosX, circleCos[540] * 3 + 0.5);
    EXPECT_DOUBLE_EQ(scenePosZ, circleSin[540] * 2 - 2);
    EXPECT_EQ(sceneCounterA, 543);
    EXPECT_EQ(sceneCounterB, 544);
    EXPECT_EQ(sceneCounterC, 1) << "beat seen, jump pending";
    EXPECT_EQ(beatNext, 1000);

    ResetRandom();
    // The expected jump is drawn from the same reset generator as the real one, so the order
    // matters: A first, then B. The second reset rewinds the generator for the update.
    const int32_t jumpA = 10 + RandomInt(1260);
    const int32_t jumpB = 10 + RandomInt(1260);
    ResetRandom();
    UpdateAt(106140);
    EXPECT_DOUBLE_EQ(scenePosX, circleCos[543] * 3 + 0.5) << "this update still moves on the path";
    EXPECT_EQ(sceneCounterA, jumpA);
    EXPECT_EQ(sceneCounterB, jumpB);
    EXPECT_EQ(beatNext, 106140 + 1940);
    EXPECT_EQ(sceneCounterC, 0);

    UpdateAt(106155);
    EXPECT_DOUBLE_EQ(scenePosX, circleCos[jumpA] * 3 + 0.5) << "the jump shows one update later";
    EXPECT_DOUBLE_EQ(scenePosZ, circleSin[jumpB] * 2 - 2);
}

// An index above 1270 returns to 10; otherwise it grows by its step. The test comes before the
// add, so 1270 still moves on, to 1273 or 1274, and the tables have to be long enough for those.
// The position uses the index from before the change.
TEST_F(GlowBallTest, PathIndicesWrapBeforeLeavingTable) {
    struct Case {
        int32_t a, b, nextA, nextB;
    };
    const Case cases[] = {{1267, 1266, 1270, 1270},
                          {1270, 1270, 1273, 1274},
                          {1271, 1271, 10, 10},
                          {1273, 1274, 10, 10}};
    BallSceneStart();
    // Far past the time used below, so no jump can disturb the indices.
    beatNext = 200000;
    for (const Case& c : cases) {
        sceneCounterA = c.a;
        sceneCounterB = c.b;
        UpdateAt(120000);
        EXPECT_EQ(sceneCounterA, c.nextA) << c.a;
        EXPECT_EQ(sceneCounterB, c.nextB) << c.b;
        EXPECT_DOUBLE_EQ(scenePosX, circleCos[c.a] * 3 + 0.5);
        EXPECT_DOUBLE_EQ(scenePosZ, circleSin[c.b] * 2 - 2);
    }
}

TEST_F(GlowBallTest, BeatDueDuringFrozenSecondIsSeenOnFirstUpdateAfterIt) {
    BallSceneStart();
    UpdateAt(106115);
    UpdateAt(106130);  // first jump
    beatNext = 137500; // falls due while the updates pause
    sceneAngleX = 3;
    UpdateAt(137120); // last update before the pause (the layer is empty 137124..138124)
    const double x = scenePosX, z = scenePosZ, angle = sceneAngleX;
    const int32_t a = sceneCounterA;
    EXPECT_EQ(sceneCounterC, 0);

    // The ball is drawn through the pause where it stood.
    for (int32_t t = 137135; t < 138125; t += 15) {
        demoTime = t;
        rec.Clear();
        DrawGlowBall();
        EXPECT_EQ(rec.Named("glTranslatef").at(0).args,
                  (std::vector<double>{static_cast<float>(x), 0, static_cast<float>(z)}));
        EXPECT_EQ(rec.Named("glRotatef").at(0).args[0], static_cast<float>(angle));
    }

    // The overdue beat is handled like any other: seen here, acted on one update later. The next
    // one counts from that jump, 138140 + 1940 = 140080, and beats missed in the pause are not
    // made up.
    UpdateAt(138125);
    EXPECT_EQ(sceneCounterC, 1);
    EXPECT_EQ(sceneCounterA, a + 3) << "no jump on the update that sees the beat";
    UpdateAt(138140);
    EXPECT_EQ(sceneCounterC, 0);
    EXPECT_EQ(beatNext, 138140 + 1940);
}

// Eight set-up calls, twenty pairs of colour and sphere, and two closing calls make 50. That puts
// gluDeleteQuadric at index 48 and glDisable at 49.
TEST_F(GlowBallTest, DrawsTwentyShellsOnSpeckTexture) {
    BallSceneStart();
    sceneAngleX = -1.2;
    sceneAngleY = -2;
    rec.Clear();
    DrawGlowBall();
    const std::vector<std::string> head = {
        "glLoadIdentity", "glTranslatef",      "glRotatef",     "glRotatef", "glEnable",
        "gluNewQuadric",  "gluQuadricTexture", "glBindTexture", "glColor4f", "gluSphere"};
    const auto names = rec.Names();
    ASSERT_EQ(names.size(), 8u + 40u + 2u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 10), head);
    EXPECT_EQ(names[48], "gluDeleteQuadric");
    EXPECT_EQ(names[49], "glDisable");
    EXPECT_EQ(rec.calls[2].args, (std::vector<double>{-1.2f, 1, 0, 0}));
    EXPECT_EQ(rec.calls[3].args, (std::vector<double>{-2, 0, 1, 0}));
    EXPECT_EQ(rec.calls[6].args[1], GL_TRUE);
    EXPECT_EQ(rec.calls[7].args[1], 90);

    const auto spheres = rec.Named("gluSphere");
    const auto colours = rec.Named("glColor4f");
    ASSERT_EQ(spheres.size(), 20u);
    const double quadric = spheres[0].args[0];
    // The texture flag, the first sphere and the delete must all refer to the same quadric.
    EXPECT_EQ(rec.calls[6].args[0], quadric);
    EXPECT_EQ(rec.calls[48].args[0], quadric);
    for (int j = 1; j <= 20; ++j) {
        // Radii grow from 0.5 to 0.557 while alpha falls from 0.95 to 0, so the ball fades towards
        // its edge. gluSphere takes its radius as a double, while the colour passes through a
        // float and needs the cast.
        EXPECT_DOUBLE_EQ(spheres[j - 1].args[1], 0.5 + 0.003 * (j - 1));
        EXPECT_EQ(spheres[j - 1].args[2], 20);
        EXPECT_EQ(spheres[j - 1].args[3], 20);
        EXPECT_EQ(colours[j - 1].args[3], static_cast<float>(1 - j / 20.0));
    }
    EXPECT_EQ(colours[19].args[3], 0) << "outermost shell is invisible";
    EXPECT_EQ(sceneQuadric, nullptr);
}

} // namespace
