// The GLU calls of the WebGL backend, drawn and uploaded through the backend itself so the
// current texture coordinate and the texture state end as the desktop GLU leaves them.
#include "platform/WebGlImmediate.h"
#include "platform/WebGlMatrix.h"
#include "platform/WebGlPixels.h"

#include <cmath>
#include <utility>

// GLU declares the quadric without a body; this backend gives it one.
struct GLUquadric {
    bool textured = false;
};

namespace {

std::vector<uint8_t> level, nextLevel;

void APIENTRY Perspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double m[16];
    PerspectiveMatrix(m, fovy, aspect, zNear, zFar);
    MultiplyCurrentMatrix(m);
}

// Every level down to 1x1, each the box-filtered half of the one before.
GLint APIENTRY Build2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                              GLenum format, GLenum type, const void* data) {
    const int components = StoredComponents(internalFormat);
    if (target != GL_TEXTURE_2D || components == 0 || type != GL_UNSIGNED_BYTE)
        return GLU_INVALID_ENUM;
    if (width < 1 || height < 1)
        return GLU_INVALID_VALUE;
    if (!ReadCallerPixels(data, width, height, format, components, level))
        return GLU_INVALID_ENUM;
    UploadTextureLevel(0, components, width, height, level.data());
    for (GLint n = 1; width > 1 || height > 1; ++n) {
        HalveImage(level.data(), width, height, components, nextLevel);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        level.swap(nextLevel);
        UploadTextureLevel(n, components, width, height, level.data());
    }
    return 0;
}

GLUquadric* APIENTRY NewQuadric() {
    return new GLUquadric;
}

void APIENTRY DeleteQuadric(GLUquadric* quadric) {
    delete quadric;
}

void APIENTRY QuadricTexture(GLUquadric* quadric, GLboolean texture) {
    if (quadric)
        quadric->textured = texture != GL_FALSE;
}

// One vertex of the sphere: on ring `stack` (0 at +z) and meridian `slice` (0 at +y, then +x).
// No normal: lighting is never on.
void SpherePoint(const GLUquadric& quadric, double radius, int slice, int slices, int stack,
                 int stacks) {
    const double phi = webGlPi * stack / stacks;
    const double theta = 2 * webGlPi * (slice == slices ? 0 : slice) / slices;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    if (quadric.textured)
        ImmediateTexCoord(static_cast<GLfloat>(1 - static_cast<double>(slice) / slices),
                          static_cast<GLfloat>(1 - static_cast<double>(stack) / stacks));
    ImmediateVertex(static_cast<GLfloat>(sinTheta * sinPhi * radius),
                    static_cast<GLfloat>(cosTheta * sinPhi * radius),
                    static_cast<GLfloat>(cosPhi * radius));
}

// A quad strip per stack from the top down, each pairing the lower ring with the upper one.
void APIENTRY Sphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks) {
    if (!quadric || slices < 2 || stacks < 1)
        return;
    for (int stack = 0; stack < stacks; ++stack) {
        ImmediateBegin(GL_QUAD_STRIP);
        for (int slice = 0; slice <= slices; ++slice) {
            SpherePoint(*quadric, radius, slice, slices, stack + 1, stacks);
            SpherePoint(*quadric, radius, slice, slices, stack, stacks);
        }
        ImmediateEnd();
    }
}

} // namespace

void FillWebGlGlu(GlTable& table) {
    table.gluPerspective = Perspective;
    table.gluBuild2DMipmaps = Build2DMipmaps;
    table.gluNewQuadric = NewQuadric;
    table.gluDeleteQuadric = DeleteQuadric;
    table.gluQuadricTexture = QuadricTexture;
    table.gluSphere = Sphere;
}
