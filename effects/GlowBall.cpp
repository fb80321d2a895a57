#include "effects/GlowBall.h"

#include "effects/CrossFade.h"
#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/Random.h"
#include "engine/SpeckField.h"
#include "platform/GlApi.h"

namespace {

constexpr int32_t ballShells = 20;

// Path indices run 10..1270 and may step up to 4 past the end before wrapping.
int32_t NextPathIndex(int32_t index, int32_t step) {
    return index > 1270 ? 10 : index + step;
}

} // namespace

void BallSceneStart() {
    if (!EnterStage(stageBall))
        return;
    ReleaseSlot(texBhand1);
    ReleaseSlot(texBhand4);
    ReleaseSlot(texP1);
    ResetCrossFade(&texBCry1, &texBCry4);
    ResetTiles(&texP2, 0, -2.25);
    sceneAngleX = 0;
    sceneAngleY = 0;
    scenePosX = 0.5;
    scenePosY = 0;
    scenePosZ = -2.5;
    sceneCounterA = 540;
    sceneCounterB = 540;
    sceneCounterC = 0;
    beatInterval = 1940;
    // Long past, so the scene's first update already sees a beat.
    beatNext = 1000;
}

void DrawGlowBall() {
    gl.glLoadIdentity();
    gl.glTranslatef(static_cast<GLfloat>(scenePosX), static_cast<GLfloat>(scenePosY),
                    static_cast<GLfloat>(scenePosZ));
    gl.glRotatef(static_cast<GLfloat>(sceneAngleX), 1, 0, 0);
    gl.glRotatef(static_cast<GLfloat>(sceneAngleY), 0, 1, 0);
    gl.glEnable(GL_TEXTURE_2D);
    sceneQuadric = gl.gluNewQuadric();
    gl.gluQuadricTexture(sceneQuadric, GL_TRUE);
    gl.glBindTexture(GL_TEXTURE_2D, speckField->speckTexture->glName);
    for (int32_t j = 1; j <= ballShells; ++j) {
        gl.glColor4f(1, 1, 1, static_cast<GLfloat>(1 - j / 20.0));
        gl.gluSphere(sceneQuadric, 0.5 + 0.003 * (j - 1), 20, 20);
    }
    gl.gluDeleteQuadric(sceneQuadric);
    sceneQuadric = nullptr;
    gl.glDisable(GL_TEXTURE_2D);
}

// A jump takes effect in the positions of the following update; the next beat counts from the
// update that jumped.
void BallSceneUpdate() {
    sceneAngleX = sceneAngleX - 1.2;
    sceneAngleY = sceneAngleY - 2;
    scenePosX = CircleCos(sceneCounterA) * 3 + 0.5;
    sceneCounterA = NextPathIndex(sceneCounterA, 3);
    scenePosZ = CircleSin(sceneCounterB) * 2 - 2;
    sceneCounterB = NextPathIndex(sceneCounterB, 4);
    if (sceneCounterC == 1) {
        sceneCounterA = 10 + RandomInt(1260);
        sceneCounterB = 10 + RandomInt(1260);
        beatNext = demoTime + beatInterval;
        sceneCounterC = 0;
    }
    if (beatNext <= demoTime)
        sceneCounterC = 1;
}
