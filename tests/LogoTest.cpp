/*
 * Checks the logo scene's set-up, the drawing of the logo with its two side strips, and the fades
 * of their three alphas. The fixture puts the scene's globals into a known state before each test,
 * the test calls the scene's functions, and the results are read from those globals or from the
 * recorded GL calls. Drawing is compared as text, call by call, so a changed order of calls fails
 * as much as a changed value.
 */
#include "effects/Logo.h"
#include "effects/SceneState.h"
#include "engine/ImageTexture.h"
#include "shell/Resources.h"
#include "support/GlLines.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct LogoTest : ::testing::Test {
    GlRecorder rec;
    // The ids 11, 12 and 13 are the ones the expected glBindTexture lines name for logo, left and
    // right.
    NamedTextures textures{{&texAlogo, 11}, {&texAleft, 12}, {&texAright, 13}};

    // The globals outlive a test, so each one starts afresh. The stage is not the 990 that
    // LogoSceneStart leaves, and the alphas of 0.5 are neither 0 nor 1, so a set-up that failed to
    // write them would show.
    void SetUp() override {
        sceneStage = 71;
        logoImage = leftImage = rightImage = nullptr;
        logoAlpha = leftAlpha = rightAlpha = 0.5;
    }
};

// A strip's quad with its texture coordinates from top v to bottom v.
std::vector<std::string> StripLines(const std::string& top, const std::string& bottom) {
    return {"glBegin(7)",
            "glNormal3f(0, 0, 1)",
            "glTexCoord2f(0, " + bottom + ")",
            "glVertex3f(-0.5, -0.25, 0)",
            "glTexCoord2f(1, " + bottom + ")",
            "glVertex3f(0.5, -0.25, 0)",
            "glTexCoord2f(1, " + top + ")",
            "glVertex3f(0.5, 0.25, 0)",
            "glTexCoord2f(0, " + top + ")",
            "glVertex3f(-0.5, 0.25, 0)",
            "glEnd()"};
}

// The translations add up, since the identity is loaded only once: the left strip stands at x =
// -0.8 and the right one at -0.8 + 1.55 = 0.75. The alphas are fixed here at 0.25 and 0.75, so the
// caller must set those before it draws.
std::vector<std::string> LogoLines(const std::vector<std::string>& leftStrip,
                                   const std::vector<std::string>& rightStrip) {
    std::vector<std::string> expected = {"glLoadIdentity()", "glTranslatef(0, 0, -4)",
                                         "glEnable(3553)", "glBindTexture(3553, 11)",
                                         "glColor4f(1, 1, 1, 1)"};
    AppendLines(expected, TexQuadLines("0.5"));
    AppendLines(expected, {"glTranslatef(-0.8, 0, 0)", "glBindTexture(3553, 12)",
                           "glColor4f(1, 1, 1, 0.25)"});
    AppendLines(expected, leftStrip);
    AppendLines(expected, {"glTranslatef(1.55, 0, 0)", "glBindTexture(3553, 13)",
                           "glColor4f(1, 1, 1, 0.75)"});
    AppendLines(expected, rightStrip);
    expected.push_back("glDisable(3553)");
    return expected;
}

TEST_F(LogoTest, SceneStartTurnsTheBackgroundWhiteWithOrdinaryTransparency) {
    LogoSceneStart();
    EXPECT_EQ(sceneStage, 990);
    EXPECT_EQ(CallLines(rec),
              (std::vector<std::string>{"glClearColor(1, 1, 1, 1)", "glBlendFunc(770, 771)"}));
    EXPECT_EQ(logoImage, &texAlogo);
    EXPECT_EQ(leftImage, &texAleft);
    EXPECT_EQ(rightImage, &texAright);
    EXPECT_EQ(logoAlpha, 1);
    EXPECT_EQ(leftAlpha, 0);
    EXPECT_EQ(rightAlpha, 0);

    // The stage is 990 by now, so a second call must do nothing: a repeated set-up would put the
    // 0.3 back to 0.
    rec.Clear();
    leftAlpha = 0.3;
    LogoSceneStart();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(leftAlpha, 0.3);
}

TEST_F(LogoTest, StripsShowOppositeHalvesAndSwapThemInB) {
    LogoSceneStart();
    // Set after LogoSceneStart, which zeroes both strips' alphas.
    leftAlpha = 0.25;
    rightAlpha = 0.75;
    const std::vector<std::string> firstHalf = StripLines("0", "0.5");
    const std::vector<std::string> secondHalf = StripLines("0.5", "1");

    rec.Clear();
    DrawLogoA();
    EXPECT_EQ(CallLines(rec), LogoLines(secondHalf, firstHalf)) << rec.Dump();

    // The swap keeps whatever alpha the strips had.
    rec.Clear();
    DrawLogoB();
    EXPECT_EQ(CallLines(rec), LogoLines(firstHalf, secondHalf)) << rec.Dump();
}

TEST_F(LogoTest, FadeInOvershootsOneByLessThanAStepAndStays) {
    struct Case {
        double before, after;
    };
    // The limit is tested before the step of 0.01 is added: 0.995 is still below 1 and becomes
    // 1.005, while 1 itself stays.
    const Case cases[] = {{0, 0.01}, {0.995, 1.005}, {1, 1}, {1.005, 1.005}};
    for (const Case& c : cases) {
        leftAlpha = rightAlpha = c.before;
        SideImagesFadeIn();
        EXPECT_DOUBLE_EQ(leftAlpha, c.after) << c.before;
        EXPECT_DOUBLE_EQ(rightAlpha, c.after) << c.before;
    }

    leftAlpha = rightAlpha = 0;
    logoAlpha = 1;
    int frames = 0;
    // The bound of 1000 ends the loop should the alpha never reach 1.
    while (leftAlpha < 1 && frames < 1000) {
        SideImagesFadeIn();
        ++frames;
    }
    EXPECT_EQ(frames, 100);
    EXPECT_LT(leftAlpha, 1.01);
    EXPECT_EQ(rightAlpha, leftAlpha);
    EXPECT_EQ(logoAlpha, 1);
}

TEST_F(LogoTest, FadeOutUndershootsZeroByLessThanAStepAndStays) {
    struct Case {
        double before, after;
    };
    // The step down is 0.04, four times the step up: 0.03 is still above 0 and goes to -0.01,
    // where it stays.
    const Case cases[] = {{1, 0.96}, {0.03, -0.01}, {0, 0}, {-0.01, -0.01}};
    for (const Case& c : cases) {
        leftAlpha = rightAlpha = c.before;
        logoAlpha = 1;
        SideImagesFadeOut();
        EXPECT_DOUBLE_EQ(leftAlpha, c.after) << c.before;
        EXPECT_DOUBLE_EQ(rightAlpha, c.after) << c.before;
        EXPECT_EQ(logoAlpha, 1); // only the strips fade here
    }
}

TEST_F(LogoTest, LogoFadeOutTakesEverythingBelowZeroInTwentyFiveFrames) {
    logoAlpha = 1;
    leftAlpha = 0.5;
    // Already below zero, so this strip must not move while the other two alphas fall.
    rightAlpha = -0.01;
    for (int frame = 1; frame <= 25; ++frame) {
        LogoFadeOut();
        if (frame < 25) {
            EXPECT_GT(logoAlpha, 0) << frame;
        }
    }
    EXPECT_LT(logoAlpha, 0);
    EXPECT_GT(logoAlpha, -0.04);
    EXPECT_LT(leftAlpha, 0);
    EXPECT_EQ(rightAlpha, -0.01);

    // With all three alphas below zero, one more frame must leave them exactly as they are.
    const double held[] = {logoAlpha, leftAlpha, rightAlpha};
    LogoFadeOut();
    EXPECT_EQ(logoAlpha, held[0]);
    EXPECT_EQ(leftAlpha, held[1]);
    EXPECT_EQ(rightAlpha, held[2]);
}

TEST_F(LogoTest, SkippedSetUpBindsNoTexture) {
    // No set-up ran: the strips name no slot and bind texture 0.
    DrawLogoA();
    for (const GlCall& bind : rec.Named("glBindTexture"))
        EXPECT_EQ(bind.args[1], 0);
}

} // namespace
