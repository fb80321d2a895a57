/*
 * Drives one scene through its start, update and draw functions and checks the globals they share
 * and the GL calls they make. The fixture fills those globals by hand: demoTime is the clock, and
 * sceneStage tells GemSceneStart whether it still has work to do. Tests call GemSceneStart first,
 * then either move demoTime and call GemSceneUpdate, or clear the recorder and draw. Scripted
 * random values make the start and the beat flash predictable; draws beyond the script come from
 * the generator and are checked by range only.
 */
#include "effects/Gem.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "engine/Random.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the name directly instead of loading a picture, so the recorder holds no call from it. The
// object belongs to the slot it is put in, until the scene start releases it or DropSlot deletes
// it.
ImageTexture* MakeTexture(uint32_t name) {
    auto* texture = new ImageTexture;
    texture->glName = name;
    return texture;
}

// Deleting a null pointer does nothing, so slots that GemSceneStart has already emptied can pass
// through here. The slots are globals, and nulling them keeps dangling pointers out of the next
// test.
void DropSlot(TextureSlot& slot) {
    delete slot;
    slot = nullptr;
}

struct GemTest : ::testing::Test {
    GlRecorder rec;

    void SetUp() override {
        BuildCircleTables();
        // Particles are indexed from 1, so 1 and 100 are the first and the last.
        cloudParticles = ParticleArray::Create(100);
        texFlare = MakeTexture(50);
        texBneedles1 = MakeTexture(13);
        texBneedles4 = MakeTexture(14);
        // The stage from which GemSceneStart runs. It leaves 21 behind, and a further call then
        // changes nothing.
        sceneStage = 13;
        demoTime = 58345;
        ResetRandom();
    }
    void TearDown() override {
        ResetRandom();
        cloudParticles->Release();
        cloudParticles = nullptr;
        for (TextureSlot* slot : {&texFlare, &texBneedles1, &texBneedles4})
            DropSlot(*slot);
    }
};

TEST_F(GemTest, SceneStartDrawsInOrderReleasesAndProgramsBeat) {
    // Draws of the test's choosing, in the order the design gives them: u then v of the five
    // pairs, then x, y, z and alpha of each particle (the first two scripted, the rest left to
    // the generator). The values below are worked out by hand: r / 10, (r - 250) / 100, r / 100.
    ScriptRandom({0, 9, 3, 7, 5, 5, 1, 2, 9, 0, 0, 499, 250, 99, 1, 498, 249, 0});
    // The first ten values pair up as (0, 9), (3, 7), (5, 5), (1, 2), (9, 0) for u and v. The next
    // four, 0, 499, 250, 99, give particle 1 x = -2.5, y = 2.49, z = 0 and alpha = 0.99; the last
    // four do the same for particle 2.
    GemSceneStart();
    EXPECT_EQ(ScriptedRandomLeft(), 0u);
    EXPECT_EQ(sceneStage, 21);
    EXPECT_EQ(texBneedles1, nullptr);
    EXPECT_EQ(texBneedles4, nullptr);
    const auto deleted = rec.Named("glDeleteTextures");
    // Exactly two deletes: texFlare, name 50, has to survive the start. In each call args[0] is
    // the count and args[1] the name.
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].args[1], 13);
    EXPECT_EQ(deleted[1].args[1], 14);
    EXPECT_EQ(beatInterval, 1960);
    EXPECT_EQ(beatNext, 58345 + 1960);
    EXPECT_EQ(sceneCounterA, 0);
    EXPECT_DOUBLE_EQ(scenePosZ, -3);

    const double u[5] = {0, 0.3, 0.5, 0.1, 0.9}, v[5] = {0.9, 0.7, 0.5, 0.2, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(gemTexCoord[k].u, u[k]) << k;
        EXPECT_DOUBLE_EQ(gemTexCoord[k].v, v[k]) << k;
    }
    const Particle& first = (*cloudParticles)[1];
    const Particle& second = (*cloudParticles)[2];
    EXPECT_DOUBLE_EQ(first.x, -2.5);
    EXPECT_DOUBLE_EQ(first.y, 2.49);
    EXPECT_DOUBLE_EQ(first.z, 0);
    EXPECT_DOUBLE_EQ(first.alpha, 0.99);
    EXPECT_DOUBLE_EQ(second.x, -2.49);
    EXPECT_DOUBLE_EQ(second.y, 2.48);
    EXPECT_DOUBLE_EQ(second.z, -0.01);
    EXPECT_DOUBLE_EQ(second.alpha, 0);
    // The generator's particles: in range, on the 0.01 grid.
    const auto onGrid = [](double a) { return std::fabs(a * 100 - std::round(a * 100)) < 1e-9; };
    // The largest position draw is 499, and (499 - 250) / 100 = 2.49; the largest alpha draw is
    // 99. The slack on the upper bounds is for rounding.
    for (int32_t i = 3; i <= 100; ++i) {
        const Particle& p = (*cloudParticles)[i];
        for (double c : {p.x, p.y, p.z}) {
            EXPECT_GE(c, -2.5) << i;
            EXPECT_LE(c, 2.49 + 1e-12) << i;
            EXPECT_TRUE(onGrid(c)) << i << ": " << c;
        }
        EXPECT_GE(p.alpha, 0) << i;
        EXPECT_LE(p.alpha, 0.99 + 1e-12) << i;
        EXPECT_TRUE(onGrid(p.alpha)) << i;
    }
    EXPECT_EQ(gemTexDrift[0].du, 0.01);
    EXPECT_EQ(gemTexDrift[0].dv, -0.01);
    EXPECT_EQ(gemTexDrift[3].dv, 0.01);
}

TEST_F(GemTest, SceneStartRunsOncePerSpan) {
    GemSceneStart();
    // Marks that the second call must leave alone. A start that ran again at 58800 would also move
    // beatNext from 60305 to 60760.
    sceneAngleX = 12;
    gemTexCoord[2].u = 1.5;
    demoTime = 58800;
    GemSceneStart();
    EXPECT_EQ(sceneAngleX, 12);
    EXPECT_EQ(gemTexCoord[2].u, 1.5);
    EXPECT_EQ(beatNext, 58345 + 1960);
    EXPECT_EQ(rec.Count("glDeleteTextures"), 2u);
}

// A beat takes two updates. The one that finds demoTime has reached beatNext sets sceneCounterA to
// 1 and skips the dimming; the next one clears the counter, brightens the whole cloud and sets the
// next beat. The three updates here run at 60290, 60305 and 60321.
TEST_F(GemTest, BeatSeenOnOneUpdateFlashedOnTheNext) {
    GemSceneStart();
    for (int32_t i = 1; i <= 100; ++i)
        (*cloudParticles)[i].alpha = 0.5;

    demoTime = beatNext - 15; // before the beat: the cloud dims
    GemSceneUpdate();
    EXPECT_EQ(sceneCounterA, 0);
    EXPECT_DOUBLE_EQ((*cloudParticles)[1].alpha, 0.49);

    demoTime = beatNext; // beat seen: alphas stay
    GemSceneUpdate();
    EXPECT_EQ(sceneCounterA, 1);
    EXPECT_DOUBLE_EQ((*cloudParticles)[1].alpha, 0.49);
    EXPECT_DOUBLE_EQ((*cloudParticles)[100].alpha, 0.49);

    demoTime += 16; // flash, and the flash frame already loses 0.01
    // 1 - r / 100 for r = 0, 9, 4, less the 0.01 of the frame; the rest from the generator.
    ScriptRandom({0, 9, 4});
    GemSceneUpdate();
    EXPECT_EQ(ScriptedRandomLeft(), 0u);
    EXPECT_EQ(sceneCounterA, 0);
    // 60321 + 1960 = 62281. Beats therefore slip by the frame between seeing and flashing, and do
    // not stay on multiples of the interval from the scene start.
    EXPECT_EQ(beatNext, demoTime + 1960) << "interval counts from the flash";
    EXPECT_DOUBLE_EQ((*cloudParticles)[1].alpha, 0.99);
    EXPECT_DOUBLE_EQ((*cloudParticles)[2].alpha, 0.90);
    EXPECT_DOUBLE_EQ((*cloudParticles)[3].alpha, 0.95);
    for (int32_t i = 4; i <= 100; ++i) {
        // Draws of 0 to 9 give at least 1 - 0.09 - 0.01 = 0.90 and at most 0.99.
        EXPECT_GE((*cloudParticles)[i].alpha, 0.9 - 1e-12) << i;
        EXPECT_LE((*cloudParticles)[i].alpha, 0.99 + 1e-12) << i;
    }
}

// The clock still stands at the start time, before the first beat, so this update dims: 0.005 -
// 0.01 = -0.005. Nothing clamps at zero, so an alpha can stay negative until a flash sets it anew.
TEST_F(GemTest, AlphasFallBelowZeroBetweenBeats) {
    GemSceneStart();
    (*cloudParticles)[7].alpha = 0.005;
    GemSceneUpdate();
    EXPECT_NEAR((*cloudParticles)[7].alpha, -0.005, 1e-12);
}

// An update adds the step first and then tests the sum against the range 0 to 2. From 1.995 the
// coordinate goes to 2.005, and only the sign of the step changes; the next update brings it back
// to 1.995. Clamping, or reversing before the add, would give other numbers.
TEST_F(GemTest, RimDriftReversesOnTheStepThatLeavesRange) {
    struct Case {
        double value, step, afterOne, stepAfterOne, afterTwo;
    };
    const Case cases[] = {
        {1.995, 0.01, 2.005, -0.01, 1.995},
        {0.005, -0.01, -0.005, 0.01, 0.005},
        {1.5, 0.01, 1.51, 0.01, 1.52},
        {2.0, 0.0, 2.0, 0.0, 2.0}, // exactly 2 is still inside
    };
    GemSceneStart();
    for (const Case& c : cases) {
        gemTexCoord[1] = {c.value, c.value};
        gemTexDrift[1] = {c.step, c.step};
        GemSceneUpdate();
        // u is read after the first update and v after the second. Both start from the same value
        // and step, so one row of the table covers the pair.
        EXPECT_NEAR(gemTexCoord[1].u, c.afterOne, 1e-12) << c.value;
        EXPECT_EQ(gemTexDrift[1].du, c.stepAfterOne) << c.value;
        EXPECT_EQ(gemTexDrift[1].dv, c.stepAfterOne) << c.value;
        GemSceneUpdate();
        EXPECT_NEAR(gemTexCoord[1].v, c.afterTwo, 1e-12) << c.value;
    }
}

// The clock stands still for both updates, so the expected turn has to come from the number of
// updates and not from elapsed time.
TEST_F(GemTest, UpdateTurnsGem) {
    GemSceneStart();
    GemSceneUpdate();
    GemSceneUpdate();
    EXPECT_DOUBLE_EQ(sceneAngleX, 0.2);
    EXPECT_DOUBLE_EQ(sceneAngleY, 0.8);
}

// One fan is 15 calls, so the back fan begins at index 15, with its normal at 16 and its apex at
// 17. Five texture coordinates serve seven vertices, and entry 0 goes with the second rim corner.
// The last vertex repeats the position of the first corner but has a coordinate of its own.
TEST_F(GemTest, GemFansLeaveApexAndFirstCornerToCurrentTexCoord) {
    GemSceneStart();
    rec.Clear();
    DrawGem();
    const std::vector<std::string> fan = {
        "glBegin",      "glNormal3f",   "glVertex3f",   "glVertex3f",   "glTexCoord2f",
        "glVertex3f",   "glTexCoord2f", "glVertex3f",   "glTexCoord2f", "glVertex3f",
        "glTexCoord2f", "glVertex3f",   "glTexCoord2f", "glVertex3f",   "glEnd"};
    std::vector<std::string> both = fan;
    both.insert(both.end(), fan.begin(), fan.end());
    EXPECT_EQ(rec.Names(), both);
    EXPECT_EQ(rec.calls[0].args[0], GL_TRIANGLE_FAN);
    // The recorder holds as doubles what GL received as floats, so the literal needs its f: 0.2f
    // widened to double is not equal to 0.2.
    EXPECT_EQ(rec.calls[2].args, (std::vector<double>{0, 0, 0.2f}));
    EXPECT_EQ(rec.calls[17].args, (std::vector<double>{0, 0, -0.2f}));
    EXPECT_EQ(rec.calls[16].args, (std::vector<double>{0, 0, 1})) << "back fan normal too";
    EXPECT_EQ(rec.calls[13].args, (std::vector<double>{0, 0.5f, 0})) << "rim closes at R1";
    // Element by element: GCC 12 folds a pair of float round trips in a braced list away.
    EXPECT_EQ(rec.calls[4].args.at(0), static_cast<float>(gemTexCoord[0].u));
    EXPECT_EQ(rec.calls[4].args.at(1), static_cast<float>(gemTexCoord[0].v));
}

TEST_F(GemTest, SceneSetsColourOnlyForCloudSprites) {
    GemSceneStart();
    // The two angles differ so that swapped turns show up in the sprite check below.
    sceneAngleX = 10;
    sceneAngleY = 20;
    (*cloudParticles)[1].alpha = 0.25;
    rec.Clear();
    DrawGemScene();

    const auto colours = rec.Named("glColor4f");
    ASSERT_EQ(colours.size(), 100u);
    EXPECT_EQ(colours[0].args, (std::vector<double>{1, 1, 1, 0.25}));
    // Nothing before the first cloud colour sets a colour: the gem, wire frame, spokes and tips
    // all draw in the cross-fade's colour.
    const auto modes = rec.Named("glPolygonMode");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].args[1], GL_LINE);
    EXPECT_EQ(modes[1].args[1], GL_FILL);
    // Two fans for the gem, two for its wire frame, one glBegin for all spokes, five for the tips
    // and one for each of the 100 sprites.
    EXPECT_EQ(rec.Count("glBegin"), 2u + 2u + 1u + 5u + 100u);

    // Every cloud sprite: frame, point, two reverse turns, its colour, then the square.
    size_t firstColour = 0;
    // The count of colours asserted above guarantees that this search ends.
    while (rec.calls[firstColour].name != "glColor4f")
        ++firstColour;
    const std::vector<std::string> sprite = {"glLoadIdentity", "glTranslatef", "glRotatef",
                                             "glRotatef",      "glTranslatef", "glRotatef",
                                             "glRotatef",      "glColor4f",    "glBegin"};
    const auto names = rec.Names();
    ASSERT_GE(firstColour, 7u);
    EXPECT_EQ(
        std::vector<std::string>(names.begin() + firstColour - 7, names.begin() + firstColour + 2),
        sprite);
    // The turns are undone last one first: Y by -20, then X by -10. In the other order they would
    // not cancel the frame's rotation, and the squares would no longer face the viewer.
    EXPECT_EQ(rec.calls[firstColour - 2].args, (std::vector<double>{-20, 0, 1, 0}));
    EXPECT_EQ(rec.calls[firstColour - 1].args, (std::vector<double>{-10, 1, 0, 0}));
    EXPECT_EQ(rec.calls.back().name, "glDisable");
}

// The GL_LINES mode tells the spokes' glBegin from the others. Ten vertices follow it, two per
// spoke: spoke s has its rim end at at + 1 + 2s and its outer end at at + 2 + 2s, which puts glEnd
// at at + 11.
TEST_F(GemTest, SpokesRunFromRimToTwiceItsDistance) {
    GemSceneStart();
    rec.Clear();
    DrawGemScene();
    size_t at = 0;
    while (!(rec.calls[at].name == "glBegin" && rec.calls[at].args[0] == GL_LINES))
        ++at;
    for (int s = 0; s < 5; ++s) {
        const auto& from = rec.calls[at + 1 + 2 * s].args;
        const auto& to = rec.calls[at + 2 + 2 * s].args;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(static_cast<float>(to[axis]), static_cast<float>(2 * from[axis]));
    }
    EXPECT_EQ(rec.calls[at + 11].name, "glEnd");
}

} // namespace
