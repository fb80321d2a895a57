/*
 * Steps the ribbon, swirl and scream-switch functions by setting sceneStage and demoTime by hand.
 * The ribbon start fills random points and sets the counter, updates turn the counter into texture
 * coordinates, and the draw sends points and coordinates as one strip. The swirl adds nine planes
 * in front of the same ribbon state. Start functions and switches act only at the stage before
 * their own, so the stage must be right before they are called.
 */
#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/Ribbon.h"
#include "effects/SceneState.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RibbonTest : ::testing::Test {
    GlRecorder rec;

    // The order fixes the GL names given out in SetUp: texBCry1 gets 31, texBCry4 gets 32, and so
    // on to texBScream5 with 36.
    static std::vector<TextureSlot*> Slots() {
        return {&texBCry1, &texBCry4, &texDirt4, &texBScream1, &texBScream4, &texBScream5};
    }

    void SetUp() override {
        BuildCircleTables();
        int name = 31;
        for (TextureSlot* slot : Slots()) {
            *slot = new ImageTexture;
            (*slot)->glName = name++;
        }
        sceneStage = 31;
        demoTime = 154010;
        // A known generator state lets a test replay the draws that placed the points.
        ResetRandom();
    }
    // Slots released by a scene start are null by now, and deleting null does nothing. The fade
    // pointers are cleared so that the next test does not inherit them.
    void TearDown() override {
        for (TextureSlot* slot : Slots()) {
            delete *slot;
            *slot = nullptr;
        }
        fadeImage[1] = fadeImage[2] = nullptr;
    }

    // Index of the n-th call named `name`.
    size_t IndexOf(const std::string& name, size_t n = 0) const {
        // The count n goes down only on a matching name, because && stops before it otherwise.
        // With n = 1 the first match lowers it to 0 and the second is returned.
        for (size_t i = 0; i < rec.calls.size(); ++i)
            if (rec.calls[i].name == name && n-- == 0)
                return i;
        ADD_FAILURE() << "no " << name;
        return 0;
    }

    // Checks the 66-vertex strip that begins with the glBegin at `at`.
    void ExpectStrip(size_t at) const {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(rec.calls[at].name, "glBegin");
        EXPECT_EQ(rec.calls[at].args[0], GL_TRIANGLE_STRIP);
        for (int n = 0; n <= 65; ++n) {
            // A texture coordinate comes before its vertex, so pair n sits at at + 1 + 2n and at +
            // 2 + 2n. The last pair, n = 65, takes 131 and 132, which leaves glEnd at 133.
            const GlCall& tex = rec.calls[at + 1 + 2 * n];
            const GlCall& vertex = rec.calls[at + 2 + 2 * n];
            ASSERT_EQ(tex.name, "glTexCoord2f");
            ASSERT_EQ(vertex.name, "glVertex3f");
            const RibbonTexPair& pair = n % 2 == 0 ? ribbonTexA : ribbonTexB;
            // The pairs are doubles but GL takes floats, so the expected value needs the same
            // narrowing to compare equal.
            EXPECT_EQ(tex.args[0], static_cast<float>(pair.u)) << n;
            EXPECT_EQ(tex.args[1], static_cast<float>(pair.v)) << n;
            // The strip is closed at the origin at both ends; only entries 1 to 64 of ribbonPoint
            // are drawn.
            if (n == 0 || n == 65) {
                EXPECT_EQ(vertex.args, (std::vector<double>{0, 0, 0})) << n;
            } else {
                EXPECT_EQ(vertex.args[0], ribbonPoint[n].x);
                EXPECT_EQ(vertex.args[1], ribbonPoint[n].y);
                EXPECT_EQ(vertex.args[2], ribbonPoint[n].z);
            }
        }
        EXPECT_EQ(rec.calls[at + 133].name, "glEnd");
    }
};

TEST_F(RibbonTest, SceneStartDrawsAllXThenYThenZOnce) {
    RibbonSceneStart();
    EXPECT_EQ(sceneStage, 41);
    EXPECT_EQ(texBCry1, nullptr);
    EXPECT_EQ(texBCry4, nullptr);
    ASSERT_EQ(rec.Count("glDeleteTextures"), 2u);
    EXPECT_EQ(rec.Named("glDeleteTextures")[0].args[1], 31);
    EXPECT_EQ(rec.Named("glDeleteTextures")[1].args[1], 32);
    EXPECT_EQ(sceneCounterA, 1);
    EXPECT_EQ(ribbonTexA.u, circleCos[1]);
    EXPECT_EQ(ribbonTexA.v, circleSin[1]);
    EXPECT_EQ(ribbonTexB.u, 1 - circleCos[1]);
    EXPECT_EQ(ribbonTexB.v, 1 - circleSin[1]);

    // Replays the 192 draws in the order the test name gives. Drawing x, y and z point by point
    // would use the same numbers for other coordinates and fail. A draw of 75 gives 75 / 50 - 1 =
    // 0.5.
    ResetRandom();
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(ribbonPoint[n].x, static_cast<float>(RandomInt(100) / 50.0 - 1));
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(ribbonPoint[n].y, static_cast<float>(RandomInt(100) / 50.0 - 1));
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(ribbonPoint[n].z, static_cast<float>(RandomInt(100) / 50.0 - 1));

    const RibbonPoint kept = ribbonPoint[5];
    // A counter other than 1 and a later time within the set-up span show that a repeated call
    // changes nothing.
    sceneCounterA = 300;
    demoTime = 154490;
    RibbonSceneStart();
    EXPECT_EQ(sceneCounterA, 300);
    EXPECT_EQ(ribbonPoint[5].x, kept.x);
    EXPECT_EQ(rec.Count("glDeleteTextures"), 2u);
}

TEST_F(RibbonTest, RibbonStripStartsAndEndsAtOrigin) {
    RibbonSceneStart();
    // The first update reads entry 1 again, as the start did; the second moves on to entry 2, so
    // the draw is checked with coordinates the start did not leave.
    RibbonUpdate();
    RibbonUpdate();
    rec.Clear();
    DrawRibbon();
    EXPECT_EQ(rec.calls[1].args, (std::vector<double>{-1, 0.2f, -4}));
    const GlCall& colour = rec.calls[IndexOf("glColor4f")];
    EXPECT_EQ(colour.args[3], static_cast<float>(ribbonTexB.u)) << "alpha follows ribbonTexB.u";
    EXPECT_EQ(rec.Named("glBindTexture").at(0).args[1], texDirt4->glName);
    ExpectStrip(IndexOf("glBegin"));
    EXPECT_EQ(rec.calls.back().name, "glDisable");
}

TEST_F(RibbonTest, TexCoordIndexWrapsFrom1270To10) {
    struct Case {
        int32_t index, next;
    };
    // An update reads the table at the current index and then steps it. Indices 1 to 9 occur only
    // on the first pass, since the wrap goes to 10.
    const Case cases[] = {{1, 2}, {1269, 1270}, {1270, 10}, {10, 11}};
    RibbonSceneStart();
    for (const Case& c : cases) {
        sceneCounterA = c.index;
        RibbonUpdate();
        EXPECT_EQ(sceneCounterA, c.next) << c.index;
        EXPECT_EQ(ribbonTexA.u, circleCos[c.index]);
        EXPECT_EQ(ribbonTexA.v, circleSin[c.index]);
        EXPECT_EQ(ribbonTexB.u, 1 - circleCos[c.index]);
        EXPECT_EQ(ribbonTexB.v, 1 - circleSin[c.index]);
    }
    // A full run never reads past 1270.
    sceneCounterA = 1;
    for (int frame = 0; frame < 3000; ++frame) {
        RibbonUpdate();
        // The lower bound is 2 because the check follows the step away from 1.
        ASSERT_GE(sceneCounterA, 2);
        ASSERT_LE(sceneCounterA, 1270);
    }
}

TEST_F(RibbonTest, UpdateTurnsRibbon) {
    RibbonSceneStart();
    for (int frame = 0; frame < 10; ++frame)
        RibbonUpdate();
    // Ten updates of 0.1 and 0.3 degrees; the totals hold only if the start leaves both angles at
    // zero.
    EXPECT_NEAR(sceneAngleX, 1, 1e-12);
    EXPECT_NEAR(sceneAngleY, 3, 1e-12);
}

TEST_F(RibbonTest, SwirlStartUsesSwirlIndexOnce) {
    struct Case {
        int32_t time;
        int32_t index;
    };
    // Index 0 in the first 3.76 ms reads entry 1.
    const Case cases[] = {{167700, 1}, {167703, 1}, {167704, 1}, {168000, 79}, {168200, 132}};
    for (const Case& c : cases) {
        // The start raises the stage to 43 and would ignore the next case, so the stage is set
        // back first.
        sceneStage = 41;
        demoTime = c.time;
        scenePosY = 0.7;
        SwirlStart();
        EXPECT_EQ(sceneStage, 43);
        EXPECT_DOUBLE_EQ(scenePosX, 5 * circleCos[c.index]) << c.time;
        EXPECT_EQ(scenePosY, 0);
    }
    scenePosX = 9;
    SwirlStart();
    EXPECT_EQ(scenePosX, 9);
}

TEST_F(RibbonTest, SwirlUpdateFadesPlanesAndKeepsRibbonGoing) {
    RibbonSceneStart();
    sceneStage = 43;
    struct Case {
        int32_t time;
        double alpha;
        int32_t index;
    };
    // The alpha fits a ramp of 1 per 2000 ms that is 0 at 168050, peaks at 170050 and then falls
    // at the same rate. At 172399 it is 1 - 2349 / 2000 = -0.1745, so it is below zero at both
    // ends.
    const Case cases[] = {
        {167700, -0.175, 1}, {168050, 0, 93}, {170050, 1, 625}, {172399, -0.1745, 1249}};
    for (const Case& c : cases) {
        demoTime = c.time;
        // Saved before the call, because the swirl update also steps the ribbon and must read the
        // table at the old counter.
        const int32_t counter = sceneCounterA;
        const double angleY = sceneAngleY;
        SwirlUpdate();
        EXPECT_NEAR(scenePosY, c.alpha, 1e-12) << c.time;
        EXPECT_DOUBLE_EQ(scenePosX, 5 * circleCos[c.index]) << c.time;
        EXPECT_EQ(sceneCounterA, counter + 1);
        EXPECT_DOUBLE_EQ(sceneAngleY, angleY + 0.3);
        EXPECT_EQ(ribbonTexA.u, circleCos[counter]);
    }
}

TEST_F(RibbonTest, SwirlPlanesAddUpTheirRotations) {
    RibbonSceneStart();
    // The planes take their picture from this fade slot, and their alpha from scenePosY.
    fadeImage[1] = &texBScream1;
    scenePosX = 1;
    scenePosY = 0.4;
    rec.Clear();
    DrawSwirl();

    EXPECT_EQ(rec.Count("glLoadIdentity"), 2u) << "one matrix for all nine planes";
    const auto rotations = rec.Named("glRotatef");
    // Three turns for each of nine planes, and two for the ribbon. With no matrix reset between
    // planes, a plane also carries the turns of those before it.
    ASSERT_EQ(rotations.size(), 27u + 2u);
    for (int j = 1; j <= 9; ++j) {
        EXPECT_EQ(rotations[3 * (j - 1)].args, (std::vector<double>{double(j), 0, 0, 1})) << j;
        // glRotatef normalizes its axis, so a length of 2 turns no further than a length of 1.
        EXPECT_EQ(rotations[3 * (j - 1) + 1].args, (std::vector<double>{double(j), 0, 2, 0})) << j;
        EXPECT_EQ(rotations[3 * (j - 1) + 2].args, (std::vector<double>{double(j), 2, 0, 0})) << j;
    }
    // Plane 9: bind, colour, turns, then the corners shifted by s = 0.9.
    const size_t bind = IndexOf("glBindTexture", 8);
    EXPECT_EQ(rec.calls[bind].args[1], texBScream1->glName);
    EXPECT_EQ(rec.calls[bind + 1].args, (std::vector<double>{1, 1, 1, 0.4f}));
    // The colour and three turns lie between the bind and glBegin, hence the offset of 5.
    const size_t quad = bind + 5;
    ASSERT_EQ(rec.calls[quad].name, "glBegin");
    EXPECT_EQ(rec.calls[quad].args[0], GL_QUADS);
    EXPECT_EQ(rec.calls[quad + 2].args, (std::vector<double>{0, 1}));
    EXPECT_EQ(rec.calls[quad + 3].args[0], static_cast<float>(-6 - 0.9));
    EXPECT_EQ(rec.calls[quad + 3].args[1], -6);
    EXPECT_EQ(rec.calls[quad + 3].args[2], static_cast<float>(0.9));
    EXPECT_EQ(rec.calls[quad + 9].args[0], static_cast<float>(-6 - 0.9));
    EXPECT_EQ(rec.calls[quad + 9].args[1], 6);

    // Then the grey ribbon in its own frame.
    const size_t frame = IndexOf("glLoadIdentity", 1);
    EXPECT_EQ(rec.calls[frame + 1].args, (std::vector<double>{-1, 0.2f, -4}));
    // Here the ribbon is a fixed grey with alpha 1, unlike DrawRibbon, whose alpha follows
    // ribbonTexB.u.
    EXPECT_EQ(rec.calls[frame + 4].args, (std::vector<double>{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(rec.calls[frame + 5].args[1], texDirt4->glName);
    ExpectStrip(frame + 6);
    EXPECT_EQ(rec.calls.back().name, "glDisable");
}

TEST_F(RibbonTest, ScreamSwitchesSetImagesAndBlendOnce) {
    struct Case {
        void (*proc)();
        int32_t stage;
        TextureSlot* image1;
        TextureSlot* image2;
        GLenum destination;
    };
    // The order matters: the stage is set to 43 once, and each switch leaves the stage that the
    // next one needs.
    const Case cases[] = {
        {ScreamInvertOn, 44, &texBScream5, &texBScream5, GL_ONE_MINUS_SRC_COLOR},
        {ScreamInvertOff, 45, &texBScream1, &texBScream4, GL_ONE},
        {ScreamFlicker, 46, &texBScream5, &texBScream5, GL_ONE_MINUS_SRC_COLOR},
    };
    sceneStage = 43;
    fadeAlpha[1] = 0.3;
    fadeAlpha[2] = 0.7;
    fadePhase = 2;
    for (const Case& c : cases) {
        rec.Clear();
        c.proc();
        EXPECT_EQ(sceneStage, c.stage);
        EXPECT_EQ(fadeImage[1], c.image1);
        EXPECT_EQ(fadeImage[2], c.image2);
        ASSERT_EQ(rec.Count("glBlendFunc"), 1u);
        EXPECT_EQ(rec.calls[0].args, (std::vector<double>{GL_SRC_ALPHA, double(c.destination)}));

        // With the pointer cleared, a switch that ran a second time would give itself away by
        // setting it again.
        fadeImage[1] = nullptr;
        c.proc(); // the rest of the span does nothing
        EXPECT_EQ(rec.Count("glBlendFunc"), 1u);
        EXPECT_EQ(fadeImage[1], nullptr);
        fadeImage[1] = c.image1;
    }
    EXPECT_EQ(fadeAlpha[1], 0.3) << "the switches change only the images";
    EXPECT_EQ(fadeAlpha[2], 0.7);
    EXPECT_EQ(fadePhase, 2);
}

} // namespace
