/*
 * Paints a two-tone test frame, using the viewport instead of coordinates to confine the red quad
 * to the top rows.
 */
#include "support/MarkedFrame.h"

#include "platform/GlApi.h"

void DrawMarkedFrame(int32_t width, int32_t height, int32_t marker, float background) {
    gl.glViewport(0, 0, width, height);
    gl.glClearColor(background, background, background, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING})
        gl.glDisable(cap);
    // With both matrices at identity, corners at -1 and 1 reach exactly the edges of the current
    // viewport, so the quad fills the marker rows.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    // Window rows count from the bottom: the last `marker` of them are the top.
    gl.glViewport(0, height - marker, width, marker);
    gl.glColor4f(1, 0, 0, 1);
    gl.glBegin(GL_QUADS);
    gl.glVertex3f(-1, -1, 0);
    gl.glVertex3f(1, -1, 0);
    gl.glVertex3f(1, 1, 0);
    gl.glVertex3f(-1, 1, 0);
    gl.glEnd();
    gl.glViewport(0, 0, width, height);
    gl.glFinish();
}
