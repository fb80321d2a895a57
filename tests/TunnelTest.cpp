/*
 * Drives the tunnel effect one call at a time and checks the shared scene globals, the sprite
 * records and the recorded GL calls. The start step takes the stage from 11 to 12 and the camera
 * move takes it on to 13; updates then change the angles and sprites that the draw reads. Expected
 * positions come from the circle tables, so these must be built before a test reads them.
 */
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tunnel.h"
#include "engine/ImageTexture.h"
#include "engine/ParticleArray.h"
#include "shell/Resources.h"
#include "support/GlRecorder.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

namespace {

struct TunnelTest : ::testing::Test {
    GlRecorder rec;

    // The stage, place and angles are globals that outlive a test, so they are set again here. No
    // GL call may be recorded in here, because the draw test indexes rec.calls from the draw's
    // first call.
    void SetUp() override {
        BuildCircleTables();
        tunnelParticles = ParticleArray::Create(160);
        texFlare = new ImageTexture;
        texFlare->glName = 77;
        sceneStage = 11;
        scenePosX = -0.5;
        scenePosY = -0.3;
        scenePosZ = 0;
        sceneAngleX = sceneAngleY = sceneAngleZ = 0;
    }
    void TearDown() override {
        tunnelParticles->Release();
        tunnelParticles = nullptr;
        delete texFlare;
        texFlare = nullptr;
    }
};

TEST_F(TunnelTest, SceneStartStepsStageOnceFromEleven) {
    for (int frame = 0; frame < 30; ++frame)
        TunnelSceneStart();
    EXPECT_EQ(sceneStage, 12);

    sceneStage = 9; // a skipped 13 s set-up: still only counts up to 12
    TunnelSceneStart();
    EXPECT_EQ(sceneStage, 10);
    sceneStage = 21;
    TunnelSceneStart();
    EXPECT_EQ(sceneStage, 21);
}

TEST_F(TunnelTest, CameraMoveRunsOnceAndKeepsSprites) {
    (*tunnelParticles)[5].x = 0.3;
    (*tunnelParticles)[5].phaseX = 390;
    sceneStage = 12;
    sceneAngleX = 7;
    sceneAngleY = 9;
    TunnelCameraMove();
    EXPECT_EQ(sceneStage, 13);
    EXPECT_DOUBLE_EQ(scenePosX, 0.5);
    EXPECT_DOUBLE_EQ(scenePosY, -0.3);
    EXPECT_DOUBLE_EQ(scenePosZ, -2.5);
    EXPECT_EQ(sceneAngleX, 0);
    EXPECT_EQ(sceneAngleY, 0);
    EXPECT_EQ(sceneAngleZ, 0);
    EXPECT_EQ((*tunnelParticles)[5].x, 0.3);
    EXPECT_EQ((*tunnelParticles)[5].phaseX, 390);

    // Later calls in the span find stage 13 and leave the moving funnel alone.
    sceneAngleX = 1.4;
    scenePosX = 2;
    TunnelCameraMove();
    EXPECT_EQ(sceneAngleX, 1.4);
    EXPECT_EQ(scenePosX, 2);
}

TEST_F(TunnelTest, UpdateWrapsPhaseAndSwingsRadiusWithNewPhase) {
    struct Case {
        int32_t phase, expected;
    };
    // The phase goes up by 3 and may land on 1273; a larger sum restarts at 10 and keeps no
    // remainder. So 1270 gives 1273, while 1271 would give 1274 and becomes 10.
    const Case cases[] = {{1267, 1270}, {1270, 1273}, {1271, 10}, {1273, 10}, {10, 13}, {0, 3}};
    // Sprite k = 3 of ring 2 is record 13.
    for (const Case& c : cases) {
        Particle& p = (*tunnelParticles)[13];
        p.phaseX = c.phase;
        // The radius builds on its own last value, so without this the swings of earlier cases
        // would add up.
        p.radiusX = 0.4;
        p.y = 0.25;
        TunnelUpdate();
        EXPECT_EQ(p.phaseX, c.expected) << "from " << c.phase;
        const double radius = 0.4 + circleCos[c.expected] / 8;
        EXPECT_DOUBLE_EQ(p.radiusX, radius);
        // Sprites of a ring stand 128 table steps apart, so the third sits at entry 384 whatever
        // its phase.
        EXPECT_DOUBLE_EQ(p.x, circleCos[128 * 3] * radius);
        EXPECT_DOUBLE_EQ(p.z, circleSin[128 * 3] * radius);
        EXPECT_EQ(p.y, 0.25);
    }
}

TEST_F(TunnelTest, UpdateTurnsFunnelEveryCall) {
    TunnelUpdate();
    TunnelUpdate();
    EXPECT_DOUBLE_EQ(sceneAngleX, 0.4);
    EXPECT_DOUBLE_EQ(sceneAngleY, 0.6);
    EXPECT_EQ(sceneAngleZ, 0);
}

TEST_F(TunnelTest, DrawTurnsEverySpriteBackAndUsesInheritedColour) {
    (*tunnelParticles)[1] = Particle{};
    (*tunnelParticles)[1].x = 0.1;
    (*tunnelParticles)[1].y = 0.75;
    (*tunnelParticles)[1].z = -0.2;
    sceneAngleX = 3;
    sceneAngleY = 4.5;
    DrawFlareTunnel();

    EXPECT_EQ(rec.Count("glColor4f"), 0u) << "the cross-fade's colour must carry through";
    EXPECT_EQ(rec.Count("glBegin"), 160u);
    EXPECT_EQ(rec.Count("glDisable"), 0u) << "texturing stays on";
    ASSERT_GE(rec.calls.size(), 12u);
    const std::vector<std::string> head = {
        "glEnable",  "glBindTexture", "glLoadIdentity", "glTranslatef", "glRotatef", "glRotatef",
        "glRotatef", "glTranslatef",  "glRotatef",      "glRotatef",    "glRotatef", "glBegin"};
    const auto names = rec.Names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 12), head) << rec.Dump();
    EXPECT_EQ(rec.calls[1].args, (std::vector<double>{GL_TEXTURE_2D, 77}));
    EXPECT_EQ(rec.calls[3].args, (std::vector<double>{-0.5f, -0.3f, 0}));
    // Three turns place the sprite, then their opposites in reverse order cancel them, so the quad
    // faces the viewer but keeps its turned place. The f suffix is needed where GL's float differs
    // from the double, as for 0.3; 4.5 and 0.75 are exact in both.
    const std::vector<std::vector<double>> turns = {
        {45, 1, 0, 0.3f}, {3, 1, 0, 0},  {4.5, 1, 1, 0},   {0.1f, 0.75, -0.2f},
        {-4.5, 1, 1, 0},  {-3, 1, 0, 0}, {-45, 1, 0, 0.3f}};
    for (size_t n = 0; n < turns.size(); ++n)
        EXPECT_EQ(rec.calls[4 + n].args, turns[n]) << FormatCall(rec.calls[4 + n]);
}

TEST_F(TunnelTest, DrawAfterReleasedFlareBindsNoTexture) {
    delete texFlare;
    // Null also keeps TearDown from deleting the texture a second time.
    texFlare = nullptr;
    DrawFlareTunnel();
    EXPECT_EQ(rec.Named("glBindTexture").at(0).args[1], 0);
}

} // namespace
