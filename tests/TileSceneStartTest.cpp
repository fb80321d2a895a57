/*
 * Tests the set-up that opens the tile scene. It must put the cross-fade, the tiles, the scene
 * position and the jitter table into their starting state and lay out the particle funnel, all
 * without a GL call. The scene stage guards it: the first call moves the stage to 11, and calls at
 * that stage or at 13 change nothing.
 */
#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tiles.h"
#include "effects/Tunnel.h"
#include "engine/ParticleArray.h"
#include "support/GlRecorder.h"
#include "support/TestSlots.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

namespace {

struct TileSceneStartTest : ::testing::Test {
    TestSlots slots;
    GlRecorder rec;

    // The jitter table is cleared and the stage set to 1, so values found later must come from
    // TileSceneStart. The particle array has to exist before that call, which fills it.
    void SetUp() override {
        BuildCircleTables();
        tunnelParticles = ParticleArray::Create(160);
        for (double& j : jitterTable)
            j = 0;
        sceneStage = 1;
        InitCrossFade();
        InitTiles();
    }
    void TearDown() override {
        tunnelParticles->Release();
        tunnelParticles = nullptr;
    }
};

TEST_F(TileSceneStartTest, ResetsTheOverlaysAndTheScenePlace) {
    ResetCrossFade(&texBCry1, &texBCry4);
    fadeAlpha[1] = 0.3;
    tileY[0] = 9;
    scenePosZ = 4;
    sceneAngleY = 30;
    TileSceneStart();
    EXPECT_EQ(sceneStage, 11);
    EXPECT_EQ(fadeImage[1], &texBneedles1);
    EXPECT_EQ(fadeImage[2], &texBneedles4);
    EXPECT_EQ(fadeAlpha[1], 1);
    EXPECT_EQ(fadePhase, 1);
    EXPECT_EQ(tileImage, &texP1);
    EXPECT_EQ(tileU0, 0);
    EXPECT_EQ(tileShiftX, -2.25);
    EXPECT_EQ(tileY[0], -2.5);
    EXPECT_EQ(scenePosX, -0.5);
    EXPECT_EQ(scenePosY, -0.3);
    EXPECT_EQ(scenePosZ, 0);
    EXPECT_EQ(sceneAngleX, 0);
    EXPECT_EQ(sceneAngleY, 0);
    EXPECT_EQ(sceneAngleZ, 0);
    for (int i = 0; i <= 10; ++i)
        EXPECT_DOUBLE_EQ(jitterTable[i], i / 20.0);
    EXPECT_TRUE(rec.calls.empty()) << "a set-up draws nothing";
}

// The set-up is called on every frame, so changes made after the first call have to survive the 33
// repeats.
TEST_F(TileSceneStartTest, RunsOnceAndCannotUndoALaterStage) {
    TileSceneStart();
    fadeAlpha[1] = 0.4;
    (*tunnelParticles)[3].phaseX = 500;
    for (int frame = 1; frame < 34; ++frame)
        TileSceneStart();
    EXPECT_EQ(fadeAlpha[1], 0.4);
    EXPECT_EQ((*tunnelParticles)[3].phaseX, 500);

    sceneStage = 13;
    TileSceneStart();
    EXPECT_EQ(sceneStage, 13);
    EXPECT_EQ(fadeAlpha[1], 0.4);
}

TEST_F(TileSceneStartTest, LaysOutSixteenRingsOfTenWideningDownwards) {
    TileSceneStart();
    double radius = 0;
    for (int j = 1; j <= 16; ++j) {
        radius += 0.2; // j additions, not j * 0.2
        for (int k = 1; k <= 10; ++k) {
            // Records count from 1: ring 1 fills 1 to 10 and ring 16 fills 151 to 160. The table
            // index reaches 1280 at k = 10.
            const Particle& p = (*tunnelParticles)[(j - 1) * 10 + k];
            EXPECT_EQ(p.x, circleCos[128 * k] * radius) << j << "," << k;
            EXPECT_EQ(p.y, circleCos[40 * j] * 4);
            EXPECT_EQ(p.z, circleSin[128 * k] * radius);
            EXPECT_EQ(p.phaseX, 78 * j);
            EXPECT_EQ(p.phaseY, 0);
            EXPECT_EQ(p.phaseZ, 0);
            EXPECT_EQ(p.radiusX, radius);
            EXPECT_EQ(p.radiusY, 0);
            EXPECT_EQ(p.radiusZ, radius);
        }
    }
    EXPECT_NEAR((*tunnelParticles)[1].y, 0.785, 0.001);
    EXPECT_NEAR((*tunnelParticles)[160].y, -0.798, 0.001);
    EXPECT_EQ((*tunnelParticles)[161].phaseX, 0) << "records past the funnel stay untouched";
}

} // namespace
