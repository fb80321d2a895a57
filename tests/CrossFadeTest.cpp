/*
 * Drives the cross-fade and the opening pulse call by call, checking both the globals they keep
 * (fadePhase, fadeAlpha, sceneStage) and the GL calls logged by GlRecorder. Both effects draw with
 * the alphas already stored and step them afterwards, so a recorded colour belongs to the state
 * before a call and fadeAlpha to the state after it. The pulse tests extend the cross-fade fixture
 * and replace circleCos to see which entry is read.
 */
#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CrossFadeTest : ::testing::Test {
    TestSlots slots;
    GlRecorder rec;

    // Stage, time and circle tables are globals that outlive a test, so they are set afresh here.
    // Stage 0 matters to the opening tests: from there OpeningSceneStart does its set-up and moves
    // on to stage 1.
    void SetUp() override {
        sceneStage = 0;
        demoTime = 0;
        BuildCircleTables();
    }
};

// The phase after each call, and what the turning calls do to the alphas.
TEST_F(CrossFadeTest, PhasesLast401And101CallsAndTurnAsSpecified) {
    ResetCrossFade(&texBhand1, &texBhand4);
    // Entry 0 holds the state right after the reset, so the search for turns can look at call - 1
    // even for call 1.
    std::vector<int32_t> phaseAfter{fadePhase}; // index = call number
    std::vector<double> alpha1{fadeAlpha[1]}, alpha2{fadeAlpha[2]};
    for (int call = 1; call <= 1100; ++call) {
        DrawCrossFade();
        phaseAfter.push_back(fadePhase);
        alpha1.push_back(fadeAlpha[1]);
        alpha2.push_back(fadeAlpha[2]);
    }
    std::vector<int> turns;
    for (int call = 1; call <= 1100; ++call)
        if (phaseAfter[call] != phaseAfter[call - 1])
            turns.push_back(call);
    // The steps accumulate in doubles: image 1 ends just below 0 after 401 steps.
    ASSERT_GE(turns.size(), 4u);
    EXPECT_EQ(turns[0], 402);
    // Call 402 both turns the phase and takes its first step, so the 101 steps are calls 402 to
    // 502 and call 503 only turns back.
    EXPECT_EQ(turns[1], 503);
    // The second phase 1 is longer than the first. Image 1 has by then lost 401 x 0.0025 = 1.0025
    // and regained 101 x 0.01 = 1.01, so it starts 0.0075, or three steps, higher. That makes 404
    // steps, calls 504 to 907, and a turn at 908.
    EXPECT_EQ(turns[2], 908);
    EXPECT_EQ(turns[3], 1009);
    EXPECT_EQ(phaseAfter[turns[0]], 2);
    EXPECT_EQ(phaseAfter[turns[1]], 1);

    // The call that ends phase 1 already takes the first phase-2 step.
    EXPECT_LE(alpha1[401], 0);
    EXPECT_NEAR(alpha1[402], alpha1[401] + 0.01, 1e-12);
    EXPECT_NEAR(alpha2[402], alpha2[401] - 0.01, 1e-12);
    // The call that ends phase 2 changes no alpha.
    EXPECT_LE(alpha2[502], 0);
    EXPECT_EQ(alpha1[503], alpha1[502]);
    EXPECT_EQ(alpha2[503], alpha2[502]);
    // Phase 1 steps are a quarter of phase 2 steps.
    EXPECT_NEAR(alpha1[0] - alpha1[1], 0.0025, 1e-12);
    EXPECT_NEAR(alpha1[403] - alpha1[402], 0.01, 1e-12);
}

TEST_F(CrossFadeTest, DrawsBothImagesWithTheAlphasBeforeTheStepAndLeavesTheState) {
    ResetCrossFade(&texBCry1, &texBCry4);
    fadeAlpha[1] = 0.6;
    fadeAlpha[2] = 0.4;
    DrawCrossFade();

    const std::vector<std::string> expected = {
        "glLoadIdentity", "glTranslatef",  "glEnable",     "glBindTexture", "glColor4f",
        "glBegin",        "glNormal3f",    "glTexCoord2f", "glVertex3f",    "glTexCoord2f",
        "glVertex3f",     "glTexCoord2f",  "glVertex3f",   "glTexCoord2f",  "glVertex3f",
        "glEnd",          "glBindTexture", "glColor4f",    "glBegin",       "glNormal3f",
        "glTexCoord2f",   "glVertex3f",    "glTexCoord2f", "glVertex3f",    "glTexCoord2f",
        "glVertex3f",     "glTexCoord2f",  "glVertex3f",   "glEnd",         "glDisable"};
    ASSERT_EQ(rec.Names(), expected) << rec.Dump();
    EXPECT_EQ(rec.Named("glTranslatef")[0].args, (std::vector<double>{0, 0, -10}));
    const auto binds = rec.Named("glBindTexture");
    EXPECT_EQ(binds[0].args[1], TestName(texBCry1));
    EXPECT_EQ(binds[1].args[1], TestName(texBCry4));
    const auto colours = rec.Named("glColor4f");
    EXPECT_FLOAT_EQ(colours[0].args[3], 0.6f);
    EXPECT_FLOAT_EQ(colours[1].args[3], 0.4f);
    EXPECT_EQ(rec.Named("glVertex3f")[2].args, (std::vector<double>{6, 6, 0}));
    // Left behind: colour of image 2, texture coordinate (0, 0), texturing off.
    EXPECT_EQ(colours.back().args, (std::vector<double>{1, 1, 1, 0.4f}));
    EXPECT_EQ(rec.Named("glTexCoord2f").back().args, (std::vector<double>{0, 0}));
    EXPECT_EQ(rec.Named("glDisable").back().args[0], GL_TEXTURE_2D);
    EXPECT_DOUBLE_EQ(fadeAlpha[1], 0.6 - 0.0025);
}

TEST_F(CrossFadeTest, ImagesAreBoundFromTheSlotsAtDrawTime) {
    // The reset is given the addresses of the slots, not the images in them, so a slot emptied
    // between reset and draw shows up as texture 0 in the bind.
    ResetCrossFade(&texBScream1, &texBScream4);
    ReleaseSlot(texBScream4);
    rec.Clear();
    DrawCrossFade();
    const auto binds = rec.Named("glBindTexture");
    EXPECT_EQ(binds[0].args[1], TestName(texBScream1));
    EXPECT_EQ(binds[1].args[1], 0) << "a released slot binds no texture";
}

TEST_F(CrossFadeTest, OpeningSetUpRunsOnceAndReleasesTheLoadingPicture) {
    InitCrossFade();
    // Read now because the set-up leaves texLoading null, while the name is still needed to check
    // the delete.
    const uint32_t loadingName = TestName(texLoading);
    for (int frame = 0; frame < 67; ++frame)
        OpeningSceneStart();
    EXPECT_EQ(sceneStage, 1);
    const auto deletes = rec.Named("glDeleteTextures");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].args, (std::vector<double>{1, static_cast<double>(loadingName)}));
    EXPECT_EQ(texLoading, nullptr);
    EXPECT_EQ(fadeAlpha[1], 0);
    EXPECT_EQ(fadeAlpha[2], 0) << "left as the start-up reset set it";
    EXPECT_EQ(fadePhase, 1);
    EXPECT_EQ(fadeImage[1], &texBneedles1);
    EXPECT_EQ(fadeImage[2], &texBneedles4);

    fadeAlpha[1] = 0.5;
    sceneStage = 11;
    OpeningSceneStart();
    EXPECT_EQ(fadeAlpha[1], 0.5);
    EXPECT_EQ(sceneStage, 11);
}

// circleCos holds its own index, so the alpha tells which entry was read.
struct OpeningPulseTest : CrossFadeTest {
    void SetUp() override {
        CrossFadeTest::SetUp();
        // Entries are filled from index 1. They are negative because the pulse's alpha is -5 times
        // the entry: entry 360 holds -0.036 and gives 0.18. The base SetUp has to run before this
        // loop, since it rebuilds the real table.
        for (int32_t i = 1; i <= circleTableSize; ++i)
            circleCos[i] = -i / 10000.0;
    }
    // Puts the real cosines back, because the table is global and later tests would read the
    // replaced entries.
    void TearDown() override { BuildCircleTables(); }
};

TEST_F(OpeningPulseTest, EachFrameDrawsTheAlphaThePreviousFrameComputed) {
    InitCrossFade();
    struct Frame {
        int32_t t;
        double drawn;  // alpha handed to glColor4f
        int32_t entry; // circleCos entry read for the next frame
    };
    // The entry is 360 plus the whole part of t / 14.14: 12999 / 14.14 = 919.3 gives 1279. Each
    // row draws the alpha left by the row above, however far apart their times are.
    const Frame frames[] = {
        {0, 0, 360}, // the set-up's 0 in the very first frame
        {14, 5 * 0.0360, 360},
        {15, 5 * 0.0360, 361}, // 15 / 14.14 = 1.06
        {29, 5 * 0.0361, 362}, // 2.05
        {12999, 5 * 0.0362, 1279},
    };
    for (const Frame& f : frames) {
        rec.Clear();
        demoTime = f.t;
        OpeningSceneStart();
        DrawOpeningPulse();
        const auto colours = rec.Named("glColor4f");
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_FLOAT_EQ(colours[0].args[3], static_cast<float>(f.drawn)) << "t = " << f.t;
        EXPECT_DOUBLE_EQ(fadeAlpha[1], 5 * f.entry / 10000.0) << "t = " << f.t;
    }
}

TEST_F(OpeningPulseTest, DrawsImageOneAloneAtDepthTen) {
    InitCrossFade();
    OpeningSceneStart();
    DrawOpeningPulse();
    const auto binds = rec.Named("glBindTexture");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].args[1], TestName(texBneedles1));
    EXPECT_EQ(rec.Named("glTranslatef")[0].args, (std::vector<double>{0, 0, -10}));
    EXPECT_EQ(rec.Named("glVertex3f")[0].args, (std::vector<double>{-6, -6, 0}));
    EXPECT_EQ(rec.Names().back(), "glDisable");
}

// Runs without the fixture, so it builds the tables itself and gives each case its own recorder.
// It checks the alpha computed for the next frame, not the one drawn, so the cases do not depend
// on each other.
TEST(OpeningPulseAlpha, FollowsTheCosineOfTheMusicTime) {
    BuildCircleTables();
    struct Case {
        int32_t t;
        double alpha;
    };
    // About 0.22 at the start, fully opaque near 3.8 s, invisible near 8.25 s.
    for (const Case& c :
         {Case{0, 0.2223}, Case{3800, 0.99998}, Case{8250, 0.0024}, Case{12999, 0.9943}}) {
        GlRecorder rec;
        demoTime = c.t;
        DrawOpeningPulse();
        EXPECT_NEAR(fadeAlpha[1], c.alpha, 1e-4) << "t = " << c.t;
    }
}

} // namespace
