/*
 * Tests the grid of eight picture tiles: its reset, its plain and shaken drawing, the burst that
 * throws tiles off their places, and its rise over time. State is shared in globals, with a
 * home-based position and a separate burst offset for each tile, which drawing adds up. Slides
 * move the position and let a burst settle pass by pass, while steps move it and end the burst at
 * once. Scripted random numbers pin down how many draws are made and in which order.
 */
#include "effects/Tiles.h"
#include "engine/Random.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Args = std::vector<double>;

// Two tiles share a row: tile k is in column k % 2 and row k / 2, each row one unit below the
// last.
const double homeY[8] = {-2.5, -2.5, -3.5, -3.5, -4.5, -4.5, -5.5, -5.5};

struct TilesTest : ::testing::Test {
    TestSlots slots;
    GlRecorder rec;

    // An all-zero jitter table makes shaken drawing equal plain drawing until a test fills it.
    void SetUp() override {
        ResetRandom();
        demoTime = 0;
        for (double& j : jitterTable)
            j = 0;
        InitTiles();
    }
    void TearDown() override { ResetRandom(); }

    // Sets up a running burst by hand, without random draws, so that all 24 offsets are known.
    void StartBurst(double offset) {
        tileBurst = true;
        for (int k = 0; k < 8; ++k)
            tileOffsetX[k] = tileOffsetY[k] = tileOffsetZ[k] = offset;
    }
};

// The corners of tile k as plain DrawTiles issues them: texture coordinate, then vertex.
struct Corner {
    Args tex, vertex;
};

// Pairs each vertex with the latest texture coordinate, as GL itself does, so the coordinate has
// to be issued before its vertex.
std::vector<Corner> CornersOf(const GlRecorder& rec) {
    std::vector<Corner> corners;
    Args tex;
    for (const GlCall& call : rec.calls) {
        if (call.name == "glTexCoord2f")
            tex = call.args;
        if (call.name == "glVertex3f")
            corners.push_back({tex, call.args});
    }
    return corners;
}

TEST_F(TilesTest, ResetPutsEveryTileHome) {
    tileOffsetY[3] = 0.1;
    tileY[5] = 7;
    tileBurst = true;
    ResetTiles(&texP3, 0.5, -0.25);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(tileX[k], 0.5 + k % 2);
        EXPECT_EQ(tileY[k], homeY[k]);
        EXPECT_EQ(tileZ[k], 0);
        EXPECT_EQ(tileOffsetX[k] + tileOffsetY[k] + tileOffsetZ[k], 0);
    }
    EXPECT_FALSE(tileBurst);
    EXPECT_EQ(tileImage, &texP3);
    EXPECT_EQ(tileU0, 0.5);
    EXPECT_EQ(tileShiftX, -0.25);
}

TEST_F(TilesTest, DrawTilesIssuesEightQuadsOverHalfThePicture) {
    for (const double u0 : {0.0, 0.5}) {
        ResetTiles(&texP2, u0, 0.2);
        tileOffsetX[7] = 0.1;
        rec.Clear();
        DrawTiles();
        const auto names = rec.Names();
        const std::vector<std::string> head = {"glLoadIdentity", "glTranslatef", "glEnable",
                                               "glBindTexture",  "glColor4f",    "glBegin",
                                               "glNormal3f"};
        ASSERT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), head);
        EXPECT_EQ(names[names.size() - 2], "glEnd");
        EXPECT_EQ(names.back(), "glDisable");
        EXPECT_EQ(rec.Count("glBegin"), 1u);
        EXPECT_EQ(rec.Count("glNormal3f"), 8u);
        EXPECT_EQ(rec.Named("glTranslatef")[0].args, Floats({0.2, 0, -4}));
        EXPECT_EQ(rec.Named("glBindTexture")[0].args[1], TestName(texP2));
        EXPECT_EQ(rec.Named("glColor4f")[0].args, Floats({1, 1, 1, 1}));

        const auto corners = CornersOf(rec);
        ASSERT_EQ(corners.size(), 32u);
        for (int k = 0; k < 8; ++k) {
            // Two columns of 0.25 cover half the picture's width and four rows of 0.25 its full
            // height. Tile 7 is column 1, row 3: with u0 = 0.5 it shows s from 0.75 to 1 and t
            // from 0.75 to 1, and its offset puts its centre at x = 1.6.
            const int c = k % 2, r = k / 2;
            const double x = 0.5 + c + (k == 7 ? 0.1 : 0), y = homeY[k];
            const double s0 = u0 + 0.25 * c, tTop = 0.25 * r;
            const Corner* q = &corners[4 * k];
            // Corners go round from the lower left. The lower edge takes the larger t, as t grows
            // down the picture while y grows upwards.
            EXPECT_EQ(q[0].tex, Floats({s0, tTop + 0.25})) << "tile " << k;
            EXPECT_EQ(q[0].vertex, Floats({x - 0.5, y - 0.5, 0})) << "tile " << k;
            EXPECT_EQ(q[1].tex, Floats({s0 + 0.25, tTop + 0.25}));
            EXPECT_EQ(q[1].vertex, Floats({x + 0.5, y - 0.5, 0}));
            EXPECT_EQ(q[2].tex, Floats({s0 + 0.25, tTop}));
            EXPECT_EQ(q[2].vertex, Floats({x + 0.5, y + 0.5, 0}));
            EXPECT_EQ(q[3].tex, Floats({s0, tTop}));
            EXPECT_EQ(q[3].vertex, Floats({x - 0.5, y + 0.5, 0}));
        }
    }
}

TEST_F(TilesTest, JitteredBeforeTheTableIsFilledDrawsThePlainTilesButMakesItsDraws) {
    DrawTiles();
    const auto plain = CornersOf(rec);
    rec.Clear();
    ScriptRandom(std::vector<int32_t>(97, 9)); // one more than a jittered draw takes
    DrawTilesJittered();
    const auto jittered = CornersOf(rec);
    ASSERT_EQ(jittered.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(jittered[i].tex, plain[i].tex);
        EXPECT_EQ(jittered[i].vertex, plain[i].vertex);
    }
    const std::vector<std::string> head = {"glLoadIdentity", "glTranslatef", "glColor4f",
                                           "glEnable", "glBindTexture"};
    const auto names = rec.Names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), head);
    EXPECT_EQ(names.back(), "glDisable");

    EXPECT_EQ(ScriptedRandomLeft(), 1u) << "96 draws per jittered draw";
}

TEST_F(TilesTest, JitterShiftsEveryCornerByTheDrawsInZYXOrder) {
    FillJitterTable();
    EXPECT_EQ(jitterTable[10], 0.5);
    DrawTiles();
    const auto plain = CornersOf(rec);
    rec.Clear();
    // Draws of the test's choosing, each corner's in the order rz, ry, rx; a shake is r / 20.
    std::vector<int32_t> draws;
    // The i / 10 term shifts the pattern every ten draws. The first corner gets 0, 7 and 4, which
    // moves it by 0 in z, 0.35 in y and 0.2 in x.
    for (int i = 0; i < 96; ++i)
        draws.push_back((i * 7 + i / 10) % 10);
    ScriptRandom(draws);
    DrawTilesJittered();
    EXPECT_EQ(ScriptedRandomLeft(), 0u);
    const auto jittered = CornersOf(rec);
    for (size_t i = 0; i < plain.size(); ++i) {
        const int32_t rz = draws[3 * i], ry = draws[3 * i + 1], rx = draws[3 * i + 2];
        const Args& p = plain[i].vertex;
        // The unshaken corner is recomputed in double from the tile: x = X -+ 0.5 etc.
        const int k = static_cast<int>(i / 4);
        // Corners 1 and 2 are the right edge, 2 and 3 the upper one.
        const double x = tileX[k] + ((i % 4 == 1 || i % 4 == 2) ? 0.5 : -0.5);
        const double y = tileY[k] + ((i % 4 >= 2) ? 0.5 : -0.5);
        EXPECT_EQ(jittered[i].vertex, Floats({x + rx / 20.0, y + ry / 20.0, rz / 20.0}))
            << "corner " << i << " plain " << p[0];
        EXPECT_EQ(jittered[i].tex, plain[i].tex);
    }
}

TEST_F(TilesTest, BurstDrawsXYZPerTileAndIgnoresARunningBurst) {
    // Draws of the test's choosing, x then y then z per tile; (r + 1) / 10 - 0.2 worked by hand.
    const std::vector<int32_t> draws = {0, 1, 2, 2, 1, 0, 1, 1, 1, 0, 0, 0,
                                        2, 2, 2, 0, 2, 1, 1, 0, 2, 2, 0, 1};
    // Draws of 0, 1 and 2 give these three offsets. Tile 1 draws 2, 1, 0 and so moves by 0.1 in x,
    // 0 in y and -0.1 in z.
    const double offset[3] = {-0.1, 0, 0.1};
    ScriptRandom(draws);
    BurstTiles();
    EXPECT_EQ(ScriptedRandomLeft(), 0u);
    EXPECT_TRUE(tileBurst);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(tileOffsetX[k], offset[draws[3 * k]], 1e-15) << k;
        EXPECT_NEAR(tileOffsetY[k], offset[draws[3 * k + 1]], 1e-15) << k;
        EXPECT_NEAR(tileOffsetZ[k], offset[draws[3 * k + 2]], 1e-15) << k;
    }

    // During a burst: no draw, no change.
    ScriptRandom({2});
    tileOffsetX[0] = 0.05;
    BurstTiles();
    EXPECT_EQ(tileOffsetX[0], 0.05);
    EXPECT_EQ(ScriptedRandomLeft(), 1u);
    ResetRandom();
}

// A pass moves each offset 0.001 towards zero and then sets it to 0 if it is close enough. Testing
// before the step would leave 0.0105 at 0.0095 for another pass.
TEST_F(TilesTest, SettlePassTestsRestAfterItsStep) {
    struct Case {
        double before, after;
        bool counted;
    };
    const Case cases[] = {
        {0.0105, 0, true},    // 0.0095 after the step: at rest
        {-0.0105, 0, true},   // -0.0095 after the step
        {0.02, 0.019, false}, // stays
        {-0.02, -0.019, false}, {0.1, 0.099, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        StartBurst(0);
        tileOffsetY[4] = c.before;
        demoTime = 20000;
        SlideTiles13();
        EXPECT_NEAR(tileOffsetY[4], c.after, 1e-15) << c.before;
        // Eight tiles with three axes make 24 offsets. The other 23 start at 0 and count as
        // settled, so the one under test decides whether the burst ends.
        EXPECT_EQ(tileSettled, c.counted ? 24 : 23) << c.before;
        EXPECT_EQ(tileBurst, !c.counted) << c.before;
    }
}

// From 0.1 it takes about 90 steps of 0.001 to get near 0.01, where an offset counts as at rest.
// Rounding can shift the last pass, hence the range. The limit of 1000 keeps a burst that never
// settles from hanging the test.
TEST_F(TilesTest, ABurstOfTenthsSettlesInAboutNinetyPasses) {
    StartBurst(0.1);
    tileOffsetZ[2] = -0.1;
    int passes = 0;
    demoTime = 20000;
    while (tileBurst && passes < 1000) {
        SlideTiles58();
        ++passes;
    }
    EXPECT_FALSE(tileBurst);
    EXPECT_GE(passes, 89);
    EXPECT_LE(passes, 92);
}

// The height is home plus elapsed milliseconds / 10000, worked out from the time and not added up
// per call: 20000 ms gives 2 and 42999 ms gives 4.2999. At 43000 ms the position is no longer
// written.
TEST_F(TilesTest, SlideRisesATenthPerSecondAndStopsShortOf43) {
    struct Case {
        void (*slide)();
        int32_t start;
    };
    for (const Case c : {Case{SlideTiles13, 13000}, Case{SlideTiles58, 58000},
                         Case{SlideTiles106, 106000}, Case{SlideTiles154, 154000}}) {
        InitTiles();
        demoTime = c.start + 20000;
        c.slide();
        EXPECT_DOUBLE_EQ(tileY[0], homeY[0] + 2);
        EXPECT_DOUBLE_EQ(tileY[7], homeY[7] + 2);
        demoTime = c.start + 42999;
        c.slide();
        EXPECT_DOUBLE_EQ(tileY[6], homeY[6] + 4.2999);
        // From S + 43 s the grid stays, but a burst still settles.
        StartBurst(0.05);
        demoTime = c.start + 43000;
        c.slide();
        EXPECT_DOUBLE_EQ(tileY[6], homeY[6] + 4.2999);
        EXPECT_NEAR(tileOffsetX[0], 0.049, 1e-15);
    }
}

// Here the height is home plus elapsed milliseconds / 7000, not rounded to whole steps, and it is
// written only while below 4.4. Unlike a slide, a step clears the burst flag at once and does not
// bring the offsets back to zero.
TEST_F(TilesTest, StepEndsABurstAndLeavesItsOffsets) {
    struct Case {
        void (*step)();
        int32_t start;
    };
    for (const Case c : {Case{StepTiles219, 219400}, Case{StepTiles252, 252300}}) {
        InitTiles();
        StartBurst(0.1);
        demoTime = c.start + 7000;
        c.step();
        EXPECT_FALSE(tileBurst);
        EXPECT_EQ(tileOffsetX[3], 0.1);
        EXPECT_DOUBLE_EQ(tileY[1], homeY[1] + 1);
        demoTime = c.start + 30799; // 4.39985
        c.step();
        EXPECT_DOUBLE_EQ(tileY[1], homeY[1] + 30799 / 7000.0);
        demoTime = c.start + 30800; // 4.4: stays
        c.step();
        EXPECT_DOUBLE_EQ(tileY[1], homeY[1] + 30799 / 7000.0);
    }
}

// The tiles keep the address of the picture's slot and not its GL name, so a release after the
// reset is noticed at the next draw. Name 0 means no texture is bound.
TEST_F(TilesTest, ReleasedPictureBindsNoTexture) {
    ResetTiles(&texP2, 0, -2.25);
    ReleaseSlot(texP2);
    rec.Clear();
    DrawTiles();
    DrawTilesJittered();
    for (const GlCall& bind : rec.Named("glBindTexture"))
        EXPECT_EQ(bind.args[1], 0);
}

} // namespace
