/*
 * Tests the tube scene: a stack of rings whose twist, radius and offset come from sums of sines of
 * the time. The start computes a first profile, DrawTube draws the stored profile and notes the
 * current time, and TubeUpdate computes the next profile from that noted time. A drawn frame
 * therefore shows the profile of the update before it, and the order of draw and update matters.
 * The update also moves tilt and texture stretch, sets the strobe's clear colour and runs the tile
 * beat.
 */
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

// 63 bands between 64 rings, 17 segments each, make 1071 quads. With a texture coordinate and a
// vertex for each corner that is 8568 calls per pass.
constexpr size_t quadsPerPass = 63 * 17;

struct Ring {
    double twist, radius, offset;
};

// The profile's sums of sines for a few rings, worked out once with a calculator from the
// design's formulas (twist 0.35 sin(0.78 T + i/12) + 0.35 sin(-1.23 T + i/18), radius
// 0.15 sin(-0.8 T + i/3) + 0.3 sin(i/8 + T) + 0.8, offset 0.25 sin(1.23 T + i/5) +
// 0.3 sin(0.9 T + i/6)), to seven places: not the product's code run again.
struct RingAt {
    double t;
    int ring;
    Ring expected;
};
const RingAt handWorked[] = {
    {25.23, 0, {0.3890444, 0.6833019, -0.2903104}},
    {25.23, 1, {0.4256371, 0.7398194, -0.2772038}},
    {25.23, 31, {0.2073012, 0.6404553, 0.0046334}},
    {25.23, 63, {-0.3070511, 1.2071657, 0.2071682}},
    {252.3, 0, {0.0935656, 0.9426178, 0.3892045}},
    {252.3, 1, {0.0652808, 1.0025001, 0.3763874}},
    {252.3, 31, {-0.5813224, 0.4832203, 0.1027096}},
    {252.3, 63, {0.5941654, 1.1107583, -0.1263283}},
};

// Stored as singles: seven places hold to 1e-6.
void ExpectProfile(double t) {
    // Counting the matches keeps a time with no worked values from passing without a single
    // comparison. The times are compared exactly, so callers have to pass the same literals as the
    // table.
    int checked = 0;
    for (const RingAt& r : handWorked) {
        if (r.t != t)
            continue;
        ++checked;
        EXPECT_NEAR(tubeTwist[r.ring], r.expected.twist, 1e-6) << "ring " << r.ring << " T " << t;
        EXPECT_NEAR(tubeRadius[r.ring], r.expected.radius, 1e-6) << "ring " << r.ring << " T " << t;
        EXPECT_NEAR(tubeOffset[r.ring], r.expected.offset, 1e-6) << "ring " << r.ring << " T " << t;
    }
    EXPECT_EQ(checked, 4) << "no worked values for T " << t;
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
        // These positions and counters are deliberately not the scene's starting values, so the
        // tests can see the start reset them.
        scenePosX = scenePosY = 5;
        sceneCounterA = sceneCounterB = sceneCounterC = 1;
    }
    void TearDown() override { ResetRandom(); }

    // Calls between the n-th glBegin (0-based) and its glEnd.
    std::vector<GlCall> Pass(int n) const {
        // glBegin and glEnd are left out, so index 0 is the first texture coordinate and index 1
        // the first vertex. A pass that was not drawn gives an empty list.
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

// The first profile uses 252300 ms / 10000 = 25.23, while later ones use seconds, 252.3. The first
// beat is due one interval after the start: 252300 + 450 = 252750.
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

    // A second call finds the stage already at 71 and does nothing. Running again would move the
    // beat to 252950.
    demoTime = 252500;
    TubeSceneStart();
    EXPECT_EQ(beatNext2, 252750);
    EXPECT_DOUBLE_EQ(sceneAngleX, 25.23);
}

TEST_F(TubeTest, FirstFrameDrawsSlowProfileAndLaterFramesTheSecondsProfile) {
    TubeSceneStart();
    DrawTube();
    // Drawing has already noted the time in seconds, but the rings drawn are still those of 25.23.
    EXPECT_DOUBLE_EQ(sceneAngleX, 252.3);
    // Corner (0, 0) of the first band: ring 0 at angle 0.
    // Ring 0 at T 25.23: radius 0.6833019 x 0.7 + offset -0.2903104.
    const GlCall corner = Pass(0)[1];
    ASSERT_EQ(corner.name, "glVertex3f");
    EXPECT_NEAR(corner.args[0], 0.1880009, 1e-6);
    EXPECT_EQ(corner.args[1], 0);
    EXPECT_NEAR(corner.args[2], 0, 1e-6);

    // The update takes its time from the angle that DrawTube has just stored, so it has to come
    // after the draw. The next draw, at 252.315, still shows the profile of 252.3.
    TubeUpdate();
    ExpectProfile(252.3);
    demoTime = 252315;
    rec.Clear();
    DrawTube();
    EXPECT_DOUBLE_EQ(sceneAngleX, 252.315);
    // Ring 0 at T 252.3: radius 0.9426178 x 0.7 + offset 0.3892045.
    EXPECT_NEAR(Pass(0)[1].args[0], 1.0490370, 1e-6);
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
    // 7 opening calls and 8568 pass calls put the first glEnd at index 8575.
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
            // Only x is squeezed by 0.7 and moved by the ring's offset, so each ring is an ellipse
            // in the x-z plane. The twist does not turn the vertices; it shifts the texture around
            // the ring.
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

// The second pass multiplies the first pass's v by scenePosY. The start leaves that at 0, so the
// first frame reads a single texture row.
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
    // Each counter is used as a table index first and moved on afterwards, so 1270 is still looked
    // up before the jump to 20. The two counters wrap independently of each other.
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
    // Draws of the test's choosing, one per frame: every value of 0..49 comes up.
    std::vector<int32_t> draws;
    for (int f = 0; f < frames; ++f)
        draws.push_back(f * 13 % 50);
    ScriptRandom(draws);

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
    // An empty script proves that each update takes exactly one random number.
    EXPECT_EQ(ScriptedRandomLeft(), 0u);
    EXPECT_GT(whites, 0);
    EXPECT_LT(whites, frames / 10);

    // Drawing never touches the clear colour: the one set after the swap opens the next frame.
    rec.Clear();
    DrawTube();
    EXPECT_EQ(rec.Count("glClearColor"), 0u);
}

// The update that finds the beat time reached only sets sceneCounterC. The following update takes
// the step, which ends the burst, and clears the counter again.
TEST_F(TubeTest, TileStepIsSeenOnOneUpdateAndCarriedOutOnTheNext) {
    TubeSceneStart();
    // One millisecond before the beat nothing may happen yet.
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
    // The next beat is counted from the update that took the step, giving 253215 and not 252750 +
    // 450 = 253200, so late frames push the beats back.
    EXPECT_EQ(beatNext2, 252765 + 450);
}

} // namespace
