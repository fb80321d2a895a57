#include "effects/Tunnel.h"

#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/ParticleArray.h"
#include "platform/GlApi.h"

namespace {

constexpr int32_t tunnelRings = 16;
constexpr int32_t tunnelSpokes = 10;

} // namespace

// Set-up of the 13 s scene; it also lays out the funnel that is shown from 42 s.
void TileSceneStart() {
    if (!EnterStage(stageTiles))
        return;
    ResetCrossFade(&texBneedles1, &texBneedles4);
    ResetTiles(&texP1, 0, -2.25);
    scenePosX = -0.5;
    scenePosY = -0.3;
    scenePosZ = 0;
    sceneAngleX = 0;
    sceneAngleY = 0;
    sceneAngleZ = 0;
    // Sixteen rings of ten sprites, widening downwards: ring j has radius j * 0.2, summed.
    double radius = 0;
    for (int32_t j = 1; j <= tunnelRings; ++j) {
        radius = radius + 0.2;
        for (int32_t k = 1; k <= tunnelSpokes; ++k) {
            Particle& p = (*tunnelParticles)[(j - 1) * tunnelSpokes + k];
            p.x = circleCos[128 * k] * radius;
            p.y = circleCos[40 * j] * 4;
            p.z = circleSin[128 * k] * radius;
            p.phaseX = 78 * j;
            p.phaseY = 0;
            p.phaseZ = 0;
            p.radiusX = radius;
            p.radiusY = 0;
            p.radiusZ = radius;
        }
    }
    sceneAngleX = 0;
    sceneAngleY = 0;
    sceneAngleZ = 0;
    FillJitterTable();
}

// Counts up rather than setting 12: from 11 it makes exactly one step.
void TunnelSceneStart() {
    if (sceneStage < stageTunnel)
        sceneStage = sceneStage + 1;
}

void TunnelCameraMove() {
    if (!EnterStage(stageTunnelCamera))
        return;
    scenePosX = 0.5;
    scenePosY = -0.3;
    scenePosZ = -2.5;
    sceneAngleX = 0;
    sceneAngleY = 0;
    sceneAngleZ = 0;
}

// No colour of its own: the sprites take the one the cross-fade left (white, image 2's alpha).
void DrawFlareTunnel() {
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texFlare);
    const Turn turns[] = {{45, 1, 0, 0.3}, {sceneAngleX, 1, 0, 0}, {sceneAngleY, 1, 1, 0}};
    for (int32_t i = 1; i <= tunnelRings * tunnelSpokes; ++i) {
        const Particle& p = (*tunnelParticles)[i];
        gl.glLoadIdentity();
        gl.glTranslatef(static_cast<GLfloat>(scenePosX), static_cast<GLfloat>(scenePosY),
                        static_cast<GLfloat>(scenePosZ));
        ApplyTurns(turns, 3);
        DrawFacingSprite(turns, 3, p.x, p.y, p.z, 0.05);
    }
}

void TunnelUpdate() {
    for (int32_t j = 1; j <= tunnelRings; ++j)
        for (int32_t k = 1; k <= tunnelSpokes; ++k) {
            Particle& p = (*tunnelParticles)[(j - 1) * tunnelSpokes + k];
            if (p.phaseX > 1270)
                p.phaseX = 10;
            else
                p.phaseX = p.phaseX + 3;
            p.radiusX = p.radiusX + CircleCos(p.phaseX) / 8;
            p.x = circleCos[128 * k] * p.radiusX;
            p.z = circleSin[128 * k] * p.radiusX;
        }
    sceneAngleX = sceneAngleX + 0.2;
    sceneAngleY = sceneAngleY + 0.3;
}
