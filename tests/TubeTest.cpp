#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tiles.h"
#include "effects/Tube.h"
#include "engine/ImageTexture.h"
#include "engine/Random.h"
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

constexpr size_t quadsPerPass = 63 * 17;

struct Ring {
    double twist, radius, offset;
};

// The profile written out independently, in plain double.
Ring Profile(double t, int i) {
    return {0.35 * std::sin(0.78 * t + i / 12.0) + 0.35 * std::sin(-1.23 * t + i / 18.0),
            0.15 * std::sin(-0.8 * t + i / 3.0) + 0.3 * std::sin(i / 8.0 + t) + 0.8,
            0.25 * std::sin(1.23 * t + i / 5.0) + 0.3 * std::sin(0.9 * t + i / 6.0)};
}

void ExpectProfile(double t) {
    for (int i = 0; i < tubeRingCount; ++i) {
        const Ring r = Profile(t, i);
        EXPECT_NEAR(tubeTwist[i], r.twist, 1e-6) << "ring " << i << " T " << t;
        EXPECT_NEAR(tubeRadius[i], r.radius, 1e-6) << "ring " << i << " T " << t;
        EXPECT_NEAR(tubeOffset[i], r.offset, 1e-6) << "ring " << i << " T " << t;
    }
}

struct TubeTest : ::testing::Test {
    GlRecorder rec;
    NamedTextures textures{{&texDirt3, 63}, {&texDirt4, 64}, {&texP3, 53}};

    void SetUp() override {
        BuildCircleTables();
        BuildRingTables();
        ResetRandom();
        demoTime = 252300;
        sceneStage = 61;
        scenePosX = scenePosY = 5;
        sceneCounterA = sceneCounterB = sceneCounterC = 1;
    }

    // Calls between the n-th glBegin (0-based) and its glEnd.
    std::vector<GlCall> Pass(int n) const {
        std::vector<GlCall> inside;
        int begins = -1;
        bool in = false;
        for (const GlCall& c : rec.calls) {
            if (c.name == "glBegin")
                in = ++begins == n;
            else if (c.name == "glEnd")
                in = false;
            else if (in)
                inside.push_back(c);
        }
        return inside;
    }
};

TEST_F(TubeTest, SceneStartComputesFirstProfileAtATenthOfTheTime) {
    TubeSceneStart();

    EXPECT_EQ(sceneStage, 71);
    EXPECT_DOUBLE_EQ(sceneAngleX, 25.23);
    ExpectProfile(25.23);
    EXPECT_EQ(scenePosX, 0);
    EXPECT_EQ(scenePosY, 0);
    EXPECT_EQ(sceneCounterA, 540);
    EXPECT_EQ(sceneCounterB, 100);
    EXPECT_EQ(sceneCounterC, 0);
    EXPECT_EQ(beatInterval2, 450);
    EXPECT_EQ(beatNext2, 252750);
    EXPECT_EQ(tileImage, &texP3);
    EXPECT_EQ(tileU0, 0.5);
    EXPECT_EQ(tileShiftX, -0.25);
    EXPECT_TRUE(rec.calls.empty());

    demoTime = 252500;
    TubeSceneStart();
    EXPECT_EQ(beatNext2, 252750);
    EXPECT_DOUBLE_EQ(sceneAngleX, 25.23);
}

TEST_F(TubeTest, FirstFrameDrawsSlowProfileAndLaterFramesTheSecondsProfile) {
    TubeSceneStart();
    DrawTube();
    EXPECT_DOUBLE_EQ(sceneAngleX, 252.3);
    // Corner (0, 0) of the first band: ring 0 at angle 0.
    const Ring first = Profile(25.23, 0);
    const GlCall corner = Pass(0)[1];
    ASSERT_EQ(corner.name, "glVertex3f");
    EXPECT_NEAR(corner.args[0], first.radius * 0.7 + first.offset, 1e-6);
    EXPECT_EQ(corner.args[1], 0);
    EXPECT_NEAR(corner.args[2], 0, 1e-6);

    TubeUpdate();
    ExpectProfile(252.3);
    demoTime = 252315;
    rec.Clear();
    DrawTube();
    EXPECT_DOUBLE_EQ(sceneAngleX, 252.315);
    const Ring second = Profile(252.3, 0);
    EXPECT_NEAR(Pass(0)[1].args[0], second.radius * 0.7 + second.offset, 1e-6);
}

TEST_F(TubeTest, TwoPassesOfSixtyThreeBandsOfSeventeenSegments) {
    TubeSceneStart();
    scenePosX = 20;
    DrawTube();

    const std::vector<std::string> lines = CallLines(rec);
    const std::vector<std::string> head = {
        "glLoadIdentity()", "glTranslatef(0, -3, -7)", "glRotatef(20, 1, 0, 0)",
        "glEnable(3553)",   "glBindTexture(3553, 63)", "glColor4f(1, 1, 1, 1)",
        "glBegin(7)"};
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    const size_t firstEnd = head.size() + quadsPerPass * 8;
    ASSERT_EQ(lines.size(), firstEnd + 1 + 3 + quadsPerPass * 8 + 1 + 1);
    EXPECT_EQ(lines[firstEnd], "glEnd()");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + firstEnd + 1, lines.begin() + firstEnd + 4),
              (std::vector<std::string>{"glBindTexture(3553, 64)", "glColor4f(1, 1, 1, 0.5)",
                                        "glBegin(7)"}));
    EXPECT_EQ(lines[lines.size() - 2], "glEnd()");
    EXPECT_EQ(lines.back(), "glDisable(3553)");

    const std::vector<GlCall> pass = Pass(0);
    ASSERT_EQ(pass.size(), quadsPerPass * 8);
    double top = 0;
    for (size_t q = 0; q < quadsPerPass; ++q) {
        const int i = static_cast<int>(q / 17);
        const int j = static_cast<int>(q % 17);
        // Corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), each after its texture
        // coordinate.
        const int ring[4] = {i, i + 1, i + 1, i};
        const int seg[4] = {j, j, j + 1, j + 1};
        for (int c = 0; c < 4; ++c) {
            const GlCall& tex = pass[q * 8 + 2 * c];
            const GlCall& v = pass[q * 8 + 2 * c + 1];
            ASSERT_EQ(tex.name, "glTexCoord2f");
            ASSERT_EQ(v.name, "glVertex3f");
            const int r = ring[c], s = seg[c];
            EXPECT_NEAR(tex.args[0], s / 4.0 + tubeTwist[r], 1e-6);
            EXPECT_NEAR(tex.args[1], r / 11.6363, 1e-6);
            EXPECT_NEAR(v.args[0], tubeRadius[r] * 0.7 * ringCos[s] + tubeOffset[r], 1e-6);
            EXPECT_NEAR(v.args[1], r / 8.0, 1e-6);
            EXPECT_NEAR(v.args[2], tubeRadius[r] * ringSin[s], 1e-6);
            top = std::max(top, v.args[1]);
        }
    }
    EXPECT_EQ(top, 7.875); // ring 63 is the top edge
    // The seventeenth segment ends past a full turn, over the start of the first.
    const GlCall& lastCorner = pass[16 * 8 + 5];
    EXPECT_NEAR(lastCorner.args[0], tubeRadius[1] * 0.7 * ringCos[17] + tubeOffset[1], 1e-6);
    EXPECT_GT(lastCorner.args[2], 0);
}

TEST_F(TubeTest, SecondPassStretchesVAndStretchZeroSamplesOneRow) {
    TubeSceneStart();
    DrawTube(); // first frame: stretch 0
    const std::vector<GlCall> flat = Pass(1);
    ASSERT_EQ(flat.size(), quadsPerPass * 8);
    for (size_t k = 0; k < flat.size(); k += 2) {
        ASSERT_EQ(flat[k].name, "glTexCoord2f");
        ASSERT_EQ(flat[k].args[1], 0) << k;
    }

    scenePosY = -0.2;
    rec.Clear();
    DrawTube();
    const std::vector<GlCall> stretched = Pass(1);
    const std::vector<GlCall> plain = Pass(0);
    // Last quad (62, 16): its second corner is ring 63.
    const size_t k = (quadsPerPass - 1) * 8 + 2;
    EXPECT_NEAR(stretched[k].args[1], 63 / 11.6363 * -0.2, 1e-6);
    EXPECT_EQ(stretched[k].args[0], plain[k].args[0]);
}

TEST_F(TubeTest, TiltAndStretchFollowTheirCirclesAndWrapToTwenty) {
    struct Case {
        int32_t a, nextA, b, nextB;
    };
    const Case cases[] = {{540, 541, 100, 101}, {1269, 1270, 1270, 20}, {1270, 20, 20, 21}};
    TubeSceneStart();
    for (const Case& c : cases) {
        sceneCounterA = c.a;
        sceneCounterB = c.b;
        TubeUpdate();
        EXPECT_DOUBLE_EQ(scenePosX, 150 * circleCos[c.a] + 35);
        EXPECT_DOUBLE_EQ(scenePosY, circleCos[c.b]);
        EXPECT_EQ(sceneCounterA, c.nextA);
        EXPECT_EQ(sceneCounterB, c.nextB);
    }
}

TEST_F(TubeTest, StrobeClearsWhiteWhenTheDrawIsOne) {
    TubeSceneStart();
    constexpr int frames = 3000;
    std::vector<int32_t> draws;
    for (int f = 0; f < frames; ++f)
        draws.push_back(RandomInt(50));
    ResetRandom();

    int whites = 0;
    for (int f = 0; f < frames; ++f) {
        rec.Clear();
        TubeUpdate();
        const std::vector<GlCall> clears = rec.Named("glClearColor");
        ASSERT_EQ(clears.size(), 1u);
        const double c = draws[f] == 1 ? 1 : 0;
        EXPECT_EQ(clears[0].args, (std::vector<double>{c, c, c, 1})) << f;
        whites += draws[f] == 1;
    }
    EXPECT_GT(whites, 0);
    EXPECT_LT(whites, frames / 10);

    // Drawing never touches the clear colour: the one set after the swap opens the next frame.
    rec.Clear();
    DrawTube();
    EXPECT_EQ(rec.Count("glClearColor"), 0u);
}

TEST_F(TubeTest, TileStepIsSeenOnOneUpdateAndCarriedOutOnTheNext) {
    TubeSceneStart();
    demoTime = 252749;
    TubeUpdate();
    EXPECT_EQ(sceneCounterC, 0);
    tileBurst = true; // a step ends a burst: shows when the step is taken
    demoTime = 252750;
    TubeUpdate();
    EXPECT_EQ(sceneCounterC, 1);
    EXPECT_TRUE(tileBurst);
    demoTime = 252765;
    TubeUpdate();
    EXPECT_EQ(sceneCounterC, 0);
    EXPECT_FALSE(tileBurst);
    EXPECT_EQ(beatNext2, 252765 + 450);
}

} // namespace
