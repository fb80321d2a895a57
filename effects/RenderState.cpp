/*
 * Sets the starting OpenGL state, fills the sine and cosine tables the scenes read, and draws a
 * textured square. The two Build functions must run before the tables are read, since the arrays
 * hold zeros until then. TexQuadCorners suits a caller that has already opened a GL_QUADS batch;
 * TexQuad opens its own.
 */
#include "effects/RenderState.h"

#include "platform/GlApi.h"

#include <cmath>

double circleCos[circleTableSize + 1];
double circleSin[circleTableSize + 1];
double ringSin[18];
double ringCos[18];

namespace {

int32_t ClampCircleIndex(int32_t i) {
    if (i < 1)
        return 1;
    if (i > circleTableSize)
        return circleTableSize;
    return i;
}

} // namespace

double CircleCos(int32_t i) {
    return circleCos[ClampCircleIndex(i)];
}
double CircleSin(int32_t i) {
    return circleSin[ClampCircleIndex(i)];
}

void SetupRenderState(int32_t width, int32_t height) {
    gl.glViewport(0, 0, width, height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 0.1, 100.0);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glShadeModel(GL_SMOOTH);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClearDepth(1);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.glColor4f(1, 1, 1, 0.5f);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glEnable(GL_BLEND);
    // With no depth test, squares blend in the order they are drawn, whatever their z.
    gl.glDisable(GL_DEPTH_TEST);
}

void BuildCircleTables() {
    double a = 0;
    // The last entry stands at 6.395 radians, a little over a full turn, so a counter can run
    // round the circle and jump back near the start.
    for (int32_t i = 1; i <= circleTableSize; ++i) {
        circleCos[i] = std::cos(a) / 5;
        circleSin[i] = std::sin(a) / 5;
        a += 0.005;
    }
}

void BuildRingTables() {
    // The step is a sixteenth of a turn, so entries 16 and 17 fall back on entries 0 and 1.
    for (int32_t i = 0; i <= 17; ++i) {
        ringSin[i] = std::sin(i * 0.392699);
        ringCos[i] = std::cos(i * 0.392699);
    }
}

void TexQuadCorners(double s) {
    const auto h = static_cast<GLfloat>(s);
    gl.glNormal3f(0, 0, 1);
    gl.glTexCoord2f(0, 1);
    gl.glVertex3f(-h, -h, 0);
    gl.glTexCoord2f(1, 1);
    gl.glVertex3f(h, -h, 0);
    gl.glTexCoord2f(1, 0);
    gl.glVertex3f(h, h, 0);
    gl.glTexCoord2f(0, 0);
    gl.glVertex3f(-h, h, 0);
}

void TexQuad(double s) {
    gl.glBegin(GL_QUADS);
    TexQuadCorners(s);
    gl.glEnd();
}
