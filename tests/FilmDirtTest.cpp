/*
 * Checks the film dirt effects by replaying their random draws. A test puts the generator at a
 * known position, makes the draws itself to work out the expected values, rewinds, calls the
 * drawing function and compares the recorded GL calls. The kind and order of the draws are
 * therefore part of what is tested. The blotch and the veil also share dirtOffset and dirtAngle,
 * which persist between calls, and the veil's opacity depends on demoTime.
 */
#include "effects/FilmDirt.h"
#include "engine/Random.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Puts the generator where it is after `draws` draws from the start.
void AtDraw(int draws) {
    ResetRandom();
    // The values are thrown away; what counts is that the same number of draws leads to the same
    // position every time.
    for (int i = 0; i < draws; ++i)
        RandomInt(2);
}

// Puts the generator at the first position from which `accept` likes the next draws.
void SeekGenerator(const std::function<bool()>& accept) {
    // The bound makes a condition that is not met within 10000 positions fail instead of searching
    // for ever.
    for (int skip = 0; skip < 10000; ++skip) {
        AtDraw(skip);
        if (!accept())
            continue;
        // Testing the condition has used up draws, so the generator is rewound for the code under
        // test to receive the very values that were accepted.
        AtDraw(skip);
        return;
    }
    FAIL() << "no such generator position";
}

struct FilmDirtTest : ::testing::Test {
    TestSlots slots;
    GlRecorder rec;

    // These globals outlast a test, so without the reset a blotch position or time left by one
    // test would change the next one's results.
    void SetUp() override {
        ResetRandom();
        dirtOffset = 0;
        dirtAngle = 0;
        demoTime = 0;
    }
};

TEST_F(FilmDirtTest, SpeckDrawsPlaceThenDepth) {
    for (int call = 0; call < 20; ++call) {
        AtDraw(2 * call);
        // One draw serves both x and y. Draws of 37 and 12 give v = 0.37 and d = 1.2, hence a
        // translation of (-0.13, -0.13, -1.2).
        const double v = RandomInt(100) / 100.0;
        const double d = RandomInt(20) / 10.0;
        AtDraw(2 * call);
        rec.Clear();
        DrawDirtSpeck();
        const std::vector<std::string> expected = {
            "glLoadIdentity", "glTranslatef", "glEnable",     "glBindTexture", "glColor4f",
            "glBegin",        "glNormal3f",   "glTexCoord2f", "glVertex3f",    "glTexCoord2f",
            "glVertex3f",     "glTexCoord2f", "glVertex3f",   "glTexCoord2f",  "glVertex3f",
            "glEnd",          "glDisable"};
        // A fatal check, because the lines below index into calls that must have been recorded.
        ASSERT_EQ(rec.Names(), expected);
        EXPECT_EQ(rec.Named("glTranslatef")[0].args, Floats({v - 0.5, v - 0.5, -d}));
        EXPECT_EQ(rec.Named("glBindTexture")[0].args[1], TestName(texDirt));
        EXPECT_EQ(rec.Named("glColor4f")[0].args, Floats({1, 1, 1, 1}));
        EXPECT_EQ(rec.Named("glVertex3f")[2].args, Floats({0.4, 0.4, 0}));
    }
}

TEST_F(FilmDirtTest, FlashDrawsPlaceDepthAlphaAngle) {
    for (int call = 0; call < 40; ++call) {
        // A flash takes four draws, in the order place, depth, alpha, angle; swapping two lines
        // here would pair the values with the wrong arguments.
        AtDraw(4 * call);
        const double v = RandomInt(100) / 100.0;
        const double d = RandomInt(20) / 10.0;
        const double a = RandomInt(11) / 10.0;
        const double angle = RandomInt(360);
        AtDraw(4 * call);
        rec.Clear();
        DrawDirtFlash();
        // The rotation follows the translation, so the quad turns about its own place and not
        // about the view's origin.
        const std::vector<std::string> head = {"glLoadIdentity", "glTranslatef", "glEnable",
                                               "glBindTexture",  "glColor4f",    "glRotatef",
                                               "glBegin"};
        const auto names = rec.Names();
        ASSERT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), head);
        EXPECT_EQ(names.back(), "glDisable");
        EXPECT_EQ(rec.Named("glTranslatef")[0].args, Floats({v - 0.5, v - 0.5, -d}));
        EXPECT_EQ(rec.Named("glBindTexture")[0].args[1], TestName(texDirt2));
        EXPECT_EQ(rec.Named("glColor4f")[0].args, Floats({1, 1, 1, a}));
        EXPECT_EQ(rec.Named("glRotatef")[0].args, Floats({angle, 0, 0, 1}));
    }
}

TEST_F(FilmDirtTest, BlotchJumpsOnOneDrawInFourAndItsOpacityIsItsPlace) {
    double offset = 0;
    int jumps = 0;
    for (int call = 0; call < 60; ++call) {
        // Replay: one draw per call, two more on a jump.
        if (RandomInt(4) == 3) {
            offset = RandomInt(100) / 100.0;
            // The angle is not needed for the comparison, but its draw must be consumed or the
            // replay falls out of step with the effect after the first jump.
            RandomInt(360);
            ++jumps;
        }
    }
    // With hardly any jumps, the comparison of the final offset would prove little.
    ASSERT_GT(jumps, 3);
    ResetRandom();
    for (int call = 0; call < 60; ++call)
        DrawDirtBlotch();
    EXPECT_EQ(dirtOffset, offset);
    // The recorder holds all 60 calls, so the last entry is the one that matches the replayed
    // offset.
    const auto translate = rec.Named("glTranslatef").back();
    EXPECT_EQ(translate.args, Floats({offset - 0.5, offset - 0.5, -0.5}));
    EXPECT_EQ(rec.Named("glColor4f").back().args, Floats({1, 1, 1, offset}));
    EXPECT_EQ(rec.Named("glBindTexture").back().args[1], TestName(texDirt4));
    // A jump draws an angle, yet the blotch does not rotate by it; the veil test below shows where
    // it is used.
    EXPECT_EQ(rec.Count("glRotatef"), 0u);
}

TEST_F(FilmDirtTest, BlotchIsInvisibleUntilItsFirstJump) {
    // Without a jump dirtOffset keeps the 0 from SetUp, and that offset is also the alpha.
    SeekGenerator([] { return RandomInt(4) != 3; });
    DrawDirtBlotch();
    EXPECT_EQ(rec.Named("glColor4f")[0].args, Floats({1, 1, 1, 0}));
}

TEST_F(FilmDirtTest, VeilStartsWhereTheBlotchLastWas) {
    // The first three draws make the blotch jump to a nonzero offset and angle; the fourth keeps
    // the veil from jumping and replacing them.
    SeekGenerator([] {
        return RandomInt(4) == 3 && RandomInt(100) > 0 && RandomInt(360) > 0 && RandomInt(15) != 3;
    });
    DrawDirtBlotch();
    const double offset = dirtOffset;
    const double angle = dirtAngle;
    ASSERT_GT(offset, 0);
    rec.Clear();
    demoTime = 219400;
    DrawDirtVeil();
    EXPECT_EQ(rec.Named("glTranslatef")[0].args, Floats({offset - 0.7, offset - 0.7, -0.5}));
    EXPECT_EQ(rec.Named("glRotatef")[0].args, Floats({angle, 0, 0, 1}));
    EXPECT_EQ(rec.Named("glBindTexture")[0].args[1], TestName(texDirt5));
}

TEST_F(FilmDirtTest, VeilDoublesItsQuadAboveEightTenths) {
    struct Case {
        double offset;
        size_t corners;
    };
    // The threshold is exclusive: 0.8 still gives one quad of 4 corners, 0.81 gives two. Both
    // quads share one glBegin and glEnd pair, with one normal per quad.
    for (const Case c : {Case{0.8, 4}, Case{0.81, 8}, Case{0.99, 8}, Case{0.1, 4}}) {
        // A jump would overwrite the offset set on the next line.
        SeekGenerator([] { return RandomInt(15) != 3; });
        dirtOffset = c.offset;
        rec.Clear();
        DrawDirtVeil();
        EXPECT_EQ(rec.Count("glBegin"), 1u);
        EXPECT_EQ(rec.Count("glEnd"), 1u);
        EXPECT_EQ(rec.Count("glNormal3f"), c.corners / 4);
        EXPECT_EQ(rec.Count("glVertex3f"), c.corners) << "offset " << c.offset;
        EXPECT_EQ(rec.Named("glVertex3f")[2].args, Floats({0.7, 0.7, 0}));
        EXPECT_EQ(rec.Names().back(), "glDisable");
    }
}

TEST_F(FilmDirtTest, VeilOpacityRisesFromThreeTenthsAt219400) {
    struct Case {
        int32_t t;
        double alpha;
    };
    for (const Case c : {Case{219400, 0.3}, Case{269520, 0.8}, Case{290999, 1.01428}}) {
        rec.Clear();
        demoTime = c.t;
        DrawDirtVeil();
        EXPECT_NEAR(rec.Named("glColor4f")[0].args[3], c.alpha, 1e-5) << "t = " << c.t;
    }
    rec.Clear();
    demoTime = 219400;
    DrawDirtVeil();
    EXPECT_EQ(rec.Named("glColor4f")[0].args, Floats({1, 1, 1, 0.3}));
}

TEST_F(FilmDirtTest, VeilJumpsOnOneDrawInFifteen) {
    // The jump is taken on a 3, and the next draw of 42 becomes the offset 0.42.
    SeekGenerator([] { return RandomInt(15) == 3 && RandomInt(100) == 42; });
    DrawDirtVeil();
    EXPECT_DOUBLE_EQ(dirtOffset, 0.42);
}

} // namespace
