/*
 * Draws three blended dirt squares and pulses the opacity of two of them. The body of
 * PlateSceneStart runs once, guarded by EnterStage; PlateUpdate then turns the shared counters
 * into the alphas and the angle that DrawPlates reads. DrawPlates sets no blend function and
 * relies on the additive one chosen at the start.
 */
#include "effects/Plates.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Stages.h"
#include "platform/GlApi.h"

#include <cmath>

namespace {

// Both pulse counters stay within 20..1270 and, starting even, the fast one stays even: the
// urchin scene reads them as pending flags, which must never be 1.
int32_t NextPlateCounter(int32_t counter, int32_t step) {
    // Entry 1270 lies 0.062 radians past a full turn and entry 20 lies at 0.095, so the jump back
    // hardly shows in the cosine.
    return counter < 1270 ? counter + step : 20;
}

} // namespace

void PlateSceneStart() {
    if (!EnterStage(stagePlates))
        return;
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    ReleaseSlot(texBScream1);
    ReleaseSlot(texBScream4);
    ReleaseSlot(texBScream5);
    ReleaseSlot(texP2);
    scenePosX = scenePosY = scenePosZ = 0;
    sceneAngleX = sceneAngleY = sceneAngleZ = 0;
    sceneCounterA = sceneCounterB = sceneCounterC = 540;
}

void DrawPlates() {
    gl.glLoadIdentity();
    gl.glTranslatef(-0.3f, -0.5f, -5);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt3);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(scenePosZ));
    TexQuad(3.4);
    gl.glTranslatef(0, 0, -0.1f);
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(scenePosX));
    TexQuad(2.4);

    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -1.2f);
    BindSlotTexture(&texDirt5);
    gl.glColor4f(1, 1, 1, 0.5f);
    gl.glRotatef(static_cast<GLfloat>(sceneAngleX), 0, 0, 1);
    TexQuad(0.8);
    gl.glDisable(GL_TEXTURE_2D);
}

void PlateUpdate() {
    // The table holds cosines divided by 5, so this alpha stays within 0..0.4 and the one from
    // sceneCounterB within 0..0.2.
    scenePosX = std::fabs(2 * CircleCos(sceneCounterA));
    sceneCounterA = NextPlateCounter(sceneCounterA, 1);
    scenePosZ = std::fabs(CircleCos(sceneCounterB));
    sceneCounterB = NextPlateCounter(sceneCounterB, 2);
    sceneAngleX += 0.08;
}
