/*
 * Darkens frames in or near the listed spans by multiplying the drawn picture with a grey quad,
 * then puts the show's state back from a record rather than by querying GL. StartDimming copies
 * the GL table and swaps six entries for wrappers that note each call in `seen` and pass it on.
 * DimFrame sets its own state through the copy, `shown`, so `seen` keeps the show's values for the
 * replay afterwards. State set before StartDimming is not recorded.
 */
#include "shell/DimFlashes.h"

#include "platform/GlApi.h"

#include <algorithm>

namespace {

// The state the darkening changes, as the show last set it.
struct SeenState {
    // GL's own initial values, so the record holds for a fresh context before the show's first
    // call.
    GLenum blendSource = GL_ONE, blendTarget = GL_ZERO;
    bool blend = false, depthTest = false, texture = false, cullFace = false;
    GLenum polygonMode = GL_FILL;
    GLfloat colour[4] = {1, 1, 1, 1};
    GLenum matrixMode = GL_MODELVIEW;
};

SeenState seen;
GlTable shown; // the table's entries before StartDimming
bool started = false;

// Null for a capability the darkening leaves alone: the wrappers then just pass the call on.
bool* Capability(GLenum cap) {
    switch (cap) {
    case GL_BLEND:
        return &seen.blend;
    case GL_DEPTH_TEST:
        return &seen.depthTest;
    case GL_TEXTURE_2D:
        return &seen.texture;
    case GL_CULL_FACE:
        return &seen.cullFace;
    default:
        return nullptr;
    }
}

void APIENTRY SeeBlendFunc(GLenum source, GLenum target) {
    seen.blendSource = source;
    seen.blendTarget = target;
    shown.glBlendFunc(source, target);
}

void APIENTRY SeeEnable(GLenum cap) {
    if (bool* on = Capability(cap))
        *on = true;
    shown.glEnable(cap);
}

void APIENTRY SeeDisable(GLenum cap) {
    if (bool* on = Capability(cap))
        *on = false;
    shown.glDisable(cap);
}

void APIENTRY SeePolygonMode(GLenum face, GLenum mode) {
    if (face == GL_FRONT_AND_BACK)
        seen.polygonMode = mode;
    shown.glPolygonMode(face, mode);
}

void APIENTRY SeeColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    seen.colour[0] = r;
    seen.colour[1] = g;
    seen.colour[2] = b;
    seen.colour[3] = a;
    shown.glColor4f(r, g, b, a);
}

void APIENTRY SeeMatrixMode(GLenum mode) {
    seen.matrixMode = mode;
    shown.glMatrixMode(mode);
}

void Set(GLenum cap, bool on) {
    if (on)
        shown.glEnable(cap);
    else
        shown.glDisable(cap);
}

} // namespace

float DimLevelAt(int32_t t) {
    float level = 1;
    for (int32_t i = 0; i < dimSpanCount; ++i) {
        const DimSpan& s = dimSpans[i];
        float ease = 0;
        if (t >= s.fromMs && t <= s.toMs)
            ease = 1;
        else if (t < s.fromMs && t > s.fromMs - dimEaseInMs)
            ease = 1 - static_cast<float>(s.fromMs - t) / dimEaseInMs;
        else if (t > s.toMs && t < s.toMs + dimEaseOutMs)
            ease = 1 - static_cast<float>(t - s.toMs) / dimEaseOutMs;
        // Halfway into an ease the factor is halfway to the span's level: 150 ms before a 0.41
        // span, ease is 0.5 and the factor 1 - 0.59 * 0.5 = 0.705. Where spans overlap the darkest
        // wins; they do not multiply.
        level = std::min(level, 1 - (1 - s.level) * ease);
    }
    return level;
}

void StartDimming() {
    // A second start would copy the wrappers into `shown`, and each would then call itself without
    // end.
    if (started)
        return;
    seen = SeenState{};
    shown = gl;
    gl.glBlendFunc = SeeBlendFunc;
    gl.glEnable = SeeEnable;
    gl.glDisable = SeeDisable;
    gl.glPolygonMode = SeePolygonMode;
    gl.glColor4f = SeeColor4f;
    gl.glMatrixMode = SeeMatrixMode;
    started = true;
}

void StopDimming() {
    if (!started)
        return;
    // Only the six replaced entries go back; the rest of the table keeps what it holds by now.
    gl.glBlendFunc = shown.glBlendFunc;
    gl.glEnable = shown.glEnable;
    gl.glDisable = shown.glDisable;
    gl.glPolygonMode = shown.glPolygonMode;
    gl.glColor4f = shown.glColor4f;
    gl.glMatrixMode = shown.glMatrixMode;
    started = false;
}

void DimFrame(int32_t t) {
    const float level = DimLevelAt(t);
    if (!started || level >= 1)
        return;
    // Destination times the quad's colour; the projection stays, the quad reaches past the view.
    shown.glDisable(GL_DEPTH_TEST);
    // A texture left on would tint the quad, and the multiply with it.
    shown.glDisable(GL_TEXTURE_2D);
    shown.glDisable(GL_CULL_FACE);
    shown.glEnable(GL_BLEND);
    shown.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    shown.glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    shown.glMatrixMode(GL_MODELVIEW);
    shown.glLoadIdentity();
    shown.glColor4f(level, level, level, 1);
    // The drawing through the current table: a step played without drawing draws nothing here
    // either, but changes the state alike.
    gl.glBegin(GL_QUADS);
    gl.glVertex3f(-10, -10, -1);
    gl.glVertex3f(10, -10, -1);
    gl.glVertex3f(10, 10, -1);
    gl.glVertex3f(-10, 10, -1);
    gl.glEnd();
    // The show's state as it left it, but for the model-view matrix, which every drawing sets.
    shown.glBlendFunc(seen.blendSource, seen.blendTarget);
    // Through `shown` as well, so replaying the record does not write to it.
    Set(GL_BLEND, seen.blend);
    Set(GL_DEPTH_TEST, seen.depthTest);
    Set(GL_TEXTURE_2D, seen.texture);
    Set(GL_CULL_FACE, seen.cullFace);
    shown.glPolygonMode(GL_FRONT_AND_BACK, seen.polygonMode);
    shown.glColor4f(seen.colour[0], seen.colour[1], seen.colour[2], seen.colour[3]);
    shown.glMatrixMode(seen.matrixMode);
}
