#include "effects/FilmDirt.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "engine/Random.h"
#include "platform/GlApi.h"

double dirtOffset = 0;
double dirtAngle = 0;

namespace {

// Every overlay sits on the view's diagonal: one value places it in x and in y.
void TranslateOnDiagonal(double place, double z) {
    const auto p = static_cast<GLfloat>(place);
    gl.glTranslatef(p, p, static_cast<GLfloat>(z));
}

// Random place on the diagonal and depth; two draws, place first.
void JumpToRandomPlace() {
    const double v = RandomInt(100) / 100.0;
    const double d = RandomInt(20) / 10.0;
    TranslateOnDiagonal(v - 0.5, -d);
}

// Place first, then angle.
void NewBlotchPlace() {
    dirtOffset = RandomInt(100) / 100.0;
    dirtAngle = RandomInt(360);
}

} // namespace

void DrawDirtSpeck() {
    gl.glLoadIdentity();
    JumpToRandomPlace();
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt);
    gl.glColor4f(1, 1, 1, 1);
    TexQuad(0.4);
    gl.glDisable(GL_TEXTURE_2D);
}

void DrawDirtFlash() {
    gl.glLoadIdentity();
    JumpToRandomPlace();
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt2);
    const double a = RandomInt(11) / 10.0;
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(a));
    const double angle = RandomInt(360);
    gl.glRotatef(static_cast<GLfloat>(angle), 0, 0, 1);
    TexQuad(0.4);
    gl.glDisable(GL_TEXTURE_2D);
}

void DrawDirtBlotch() {
    gl.glLoadIdentity();
    if (RandomInt(4) == 3)
        NewBlotchPlace();
    TranslateOnDiagonal(dirtOffset - 0.5, -0.5);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt4);
    // Faint in the lower left, nearly opaque in the upper right.
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(dirtOffset));
    TexQuad(0.4);
    gl.glDisable(GL_TEXTURE_2D);
}

void DrawDirtVeil() {
    gl.glLoadIdentity();
    if (RandomInt(15) == 3)
        NewBlotchPlace();
    TranslateOnDiagonal(dirtOffset - 0.7, -0.5);
    gl.glEnable(GL_TEXTURE_2D);
    BindSlotTexture(&texDirt5);
    // Rises from 0.3 at the urchin scene's start to about 1 at the finale.
    const double alpha = (demoTime - 219400) / 100240.0 + 0.3;
    gl.glColor4f(1, 1, 1, static_cast<GLfloat>(alpha));
    gl.glRotatef(static_cast<GLfloat>(dirtAngle), 0, 0, 1);
    gl.glBegin(GL_QUADS);
    TexQuadCorners(0.7);
    // Up in the right corner the veil counts twice under additive blending.
    if (dirtOffset > 0.8)
        TexQuadCorners(0.7);
    gl.glEnd();
    gl.glDisable(GL_TEXTURE_2D);
}
