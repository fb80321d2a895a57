#include "platform/NullDrawing.h"

#include "platform/GlApi.h"

namespace {

GlTable realTable;
bool active = false;

// Drawing leaves no state behind but the current values (colour, normal, texture coordinate),
// and those are set by calls that still reach OpenGL.
void NoBegin(GLenum) {}
void NoEnd() {}
void NoVertex(GLfloat, GLfloat, GLfloat) {}
void NoClear(GLbitfield) {}
void NoFinish() {}
void NoSphere(GLUquadric*, GLdouble, GLint, GLint) {}

} // namespace

void BeginNullDrawing() {
    if (active)
        return;
    realTable = gl;
    gl.glBegin = NoBegin;
    gl.glEnd = NoEnd;
    gl.glVertex3f = NoVertex;
    gl.glClear = NoClear;
    gl.glFinish = NoFinish;
    gl.gluSphere = NoSphere;
    active = true;
}

void EndNullDrawing() {
    if (!active)
        return;
    gl = realTable;
    active = false;
}

bool NullDrawingActive() {
    return active;
}
