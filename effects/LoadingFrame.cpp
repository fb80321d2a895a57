/*
 * Draws one loading frame whose background and picture tint share a single grey, 1 - loadProgress
 * * loadStep, so both start white at progress 0 and change together.
 */
#include "effects/LoadingFrame.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "platform/GlApi.h"

void DrawLoadingFrame() {
    const double v = 1.0 - loadProgress * loadStep;
    const auto grey = static_cast<GLfloat>(v);
    gl.glClearColor(grey, grey, grey, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glLoadIdentity();
    gl.glTranslatef(0, 0, -4);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texLoading);
    gl.glColor4f(grey, grey, grey, 1);
    TexQuad(1);
    gl.glDisable(GL_TEXTURE_2D);
}
