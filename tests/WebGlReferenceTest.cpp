// The WebGL backend's GLU and matrices against the desktop's: the system GLU under Mesa's
// software renderer, read back through a real (offscreen) OpenGL context. The backend's
// batched draws are read as the triangles they put on the screen.
#include "engine/mvx_WinAPI.h"
#include "platform/GlApi.h"
#include "shell/Program.h"
#include "support/WebGlRecorder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Entry points outside the program's table, for reading back.
struct ReadBack {
    void(APIENTRY* getFloatv)(GLenum, GLfloat*);
    void(APIENTRY* feedbackBuffer)(GLsizei, GLenum, GLfloat*);
    GLint(APIENTRY* renderMode)(GLenum);
    void(APIENTRY* getTexImage)(GLenum, GLint, GLenum, GLenum, GLvoid*);
    void(APIENTRY* getTexLevelParameteriv)(GLenum, GLint, GLenum, GLint*);
};

// Fills a pointer from the current context, so it must run after the display is open. A missing
// name ends the process with code 2, which the test below takes as a failure.
template <typename F> void Look(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    if (!f) {
        std::fprintf(stderr, "no %s\n", name);
        std::exit(2);
    }
}

ReadBack LookUpReadBack() {
    ReadBack r;
    Look(r.getFloatv, "glGetFloatv");
    Look(r.feedbackBuffer, "glFeedbackBuffer");
    Look(r.renderMode, "glRenderMode");
    Look(r.getTexImage, "glGetTexImage");
    Look(r.getTexLevelParameteriv, "glGetTexLevelParameteriv");
    return r;
}

int failures = 0;

// Every mismatch is counted but only the first 20 are printed, so the total stays exact while the
// output stays short. Checks that hold leave the count alone, because the second operand is then
// not evaluated.
void Check(bool ok, const char* what, int index, double got, double wanted) {
    if (ok || ++failures > 20)
        return;
    std::fprintf(stderr, "%s [%d]: backend %.9g, desktop %.9g\n", what, index, got, wanted);
}

// Runs `draw` on the table given; identity matrices, a 2x2 viewport (window = object + 1).
template <typename Draw> void Scene(GlTable& table, Draw draw) {
    table.glViewport(0, 0, 2, 2);
    table.glMatrixMode(GL_PROJECTION);
    table.glLoadIdentity();
    table.glMatrixMode(GL_MODELVIEW);
    table.glLoadIdentity();
    table.glEnable(GL_TEXTURE_2D);
    draw(table);
}

// Window position and texture coordinate of each vertex of each triangle, in order.
std::vector<std::array<float, 5>> DesktopTriangles(const ReadBack& r, void (*draw)(GlTable&)) {
    std::vector<GLfloat> buffer(1 << 20);
    // The buffer has to be set before the switch to feedback mode. In that mode GL writes the
    // transformed primitives here instead of rasterizing them.
    r.feedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    r.renderMode(GL_FEEDBACK);
    Scene(gl, draw);
    // Leaving feedback mode returns how many floats were written, or a negative number if the
    // buffer overflowed. The loop then reads nothing and the vertex counts differ.
    const GLint used = r.renderMode(GL_RENDER);
    std::vector<std::array<float, 5>> vertices;
    for (GLint i = 0; i < used;) {
        if (buffer[i++] != GL_POLYGON_TOKEN)
            std::exit(3);
        // Each vertex takes 11 floats: x, y, z, four of colour, then s, t, r, q. A triangle is
        // therefore 2 + 3 * 11 = 35 floats, and s and t sit at offsets 7 and 8.
        const int count = static_cast<int>(buffer[i++]);
        for (int k = 0; k < count; ++k, i += 11)
            vertices.push_back(
                {buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8]});
    }
    return vertices;
}

std::vector<std::array<float, 5>> BackendTriangles(void (*draw)(GlTable&)) {
    GlTable table;
    InstallRecordedWebGl(table);
    Scene(table, draw);
    // The backend holds draws back to batch them, so without the flush the last ones would be
    // absent from the recording.
    WebGlBackendFlush();
    std::vector<std::array<float, 5>> vertices;
    // The recorded vertices are in clip space. Dividing by w and applying the 2x2 viewport and the
    // default depth range gives the desktop's window values: x = 0.5, z = 0.5, w = 1 becomes 1.5
    // and 0.75.
    for (const WebGlShape& shape : ShapesDrawn(webGlRecording.draws)) {
        if (shape.kind != GL_TRIANGLES)
            std::exit(4);
        for (const WebGlVertex& v : shape.vertices)
            vertices.push_back({v.x / v.w + 1, v.y / v.w + 1, (v.z / v.w + 1) / 2, v.s, v.t});
    }
    return vertices;
}

// After the sphere, a triangle without texture coordinates shows the one GLU left current.
template <int Slices, int Stacks> void SphereThenTriangle(GlTable& g) {
    GLUquadric* quadric = g.gluNewQuadric();
    g.gluQuadricTexture(quadric, GL_TRUE);
    g.gluSphere(quadric, 0.5, Slices, Stacks);
    g.gluDeleteQuadric(quadric);
    g.glBegin(GL_TRIANGLES);
    g.glVertex3f(0, 0, 0);
    g.glVertex3f(0.5f, 0, 0);
    g.glVertex3f(0, 0.5f, 0);
    g.glEnd();
}

// Vertices are compared in drawing order, so the backend must also split the sphere in the
// desktop's order. Index -1 marks the count check; otherwise it is vertex * 5 + component, so 13
// is the s of vertex 2.
void CompareSphere(const ReadBack& r, void (*draw)(GlTable&), const char* name) {
    const auto desktop = DesktopTriangles(r, draw);
    const auto backend = BackendTriangles(draw);
    Check(desktop.size() == backend.size(), name, -1, backend.size(), desktop.size());
    for (size_t i = 0; i < std::min(desktop.size(), backend.size()); ++i)
        for (int k = 0; k < 5; ++k)
            Check(std::fabs(desktop[i][k] - backend[i][k]) <= 2e-6f, name,
                  static_cast<int>(i * 5 + k), backend[i][k], desktop[i][k]);
}

// The turns of a flare tunnel's sprite: general axes, a translation and a turn back.
void SetUpMatrices(GlTable& g) {
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadIdentity();
    g.gluPerspective(45.0, 320.0 / 240.0, 0.1, 100.0);
    g.glMatrixMode(GL_MODELVIEW);
    g.glLoadIdentity();
    // Each call multiplies on the right, so a vertex meets the last turn first. The two turns of
    // 17.3 degrees cancel around the translation between them, leaving a shift along the turned
    // vector.
    g.glTranslatef(0.5f, -0.3f, -2.5f);
    g.glRotatef(45, 1, 0, 0.3f);
    g.glRotatef(12.5f, 1, 0, 0);
    g.glRotatef(17.3f, 1, 1, 0);
    g.glTranslatef(0.2f, 0.4f, -0.6f);
    g.glRotatef(-17.3f, 1, 1, 0);
}

// The backend's clip-space vertices against the desktop's matrices applied in double.
void CompareMatrices(const ReadBack& r) {
    SetUpMatrices(gl);
    GLfloat p[16], mv[16];
    r.getFloatv(GL_PROJECTION_MATRIX, p);
    r.getFloatv(GL_MODELVIEW_MATRIX, mv);
    // The origin picks out the last column of the combined matrix, and the unit points add the
    // first or second column to it. The fourth point brings in the z column.
    const GLfloat points[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0.3f, -0.7f, 1.9f, 1}};
    GlTable table;
    InstallRecordedWebGl(table);
    SetUpMatrices(table);
    table.glBegin(GL_POINTS);
    for (const auto& point : points)
        table.glVertex3f(point[0], point[1], point[2]);
    table.glEnd();
    WebGlBackendFlush();
    const std::vector<WebGlVertex>& sent = webGlRecording.draws.at(0).vertices;
    for (int i = 0; i < 4; ++i) {
        const float clip[4] = {sent.at(i).x, sent[i].y, sent[i].z, sent[i].w};
        for (int row = 0; row < 4; ++row) {
            // Matrices are stored by column, so the element at row r, column c is at c * 4 + r.
            // Summing in double keeps float rounding out of the reference product.
            double wanted = 0;
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c)
                    wanted += static_cast<double>(p[k * 4 + row]) * mv[c * 4 + k] * points[i][c];
            // The tolerance is absolute near zero and grows with the value: 1e-6 for 0, 4e-6 for
            // 3.
            Check(std::fabs(clip[row] - wanted) <= 1e-6 * (1 + std::fabs(wanted)),
                  "projection x model view x point", i * 4 + row, clip[row], wanted);
        }
    }
}

// An 8x4 BGRA picture of pseudo-random bytes: every rounding case of the box filter occurs.
std::vector<uint8_t> MipmapFixture() {
    std::vector<uint8_t> pixels(8 * 4 * 4);
    uint32_t seed = 12345;
    for (uint8_t& byte : pixels) {
        // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same picture on every
        // run. The first step yields 3554416254, whose bits 16 to 23 make the byte 220.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    return pixels;
}

void CompareMipmaps(const ReadBack& r, GLint components) {
    const std::vector<uint8_t> fixture = MipmapFixture();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.gluBuild2DMipmaps(GL_TEXTURE_2D, components, 8, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                         fixture.data());
    GlTable table;
    InstallRecordedWebGl(table);
    table.gluBuild2DMipmaps(GL_TEXTURE_2D, components, 8, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                            fixture.data());
    const auto& uploads = webGlRecording.uploads;
    // Rows must be read back without padding. The 2x1 RGB level has a row of 6 bytes, which the
    // default alignment of 4 would stretch to 8, past the end of the vector.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // An 8x4 picture gives 8x4, 4x2, 2x1 and 1x1, levels 0 to 3. Level 4 checks that neither side
    // makes one more; the desktop reports width 0 for a level that does not exist.
    for (GLint level = 0; level <= 4; ++level) {
        GLint width = 0, height = 0;
        r.getTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        r.getTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        const bool made = static_cast<size_t>(level) < uploads.size();
        Check(made == (width > 0), "level made", level, made, width > 0);
        if (!made || width == 0)
            continue;
        Check(uploads[level].width == width && uploads[level].height == height, "level width",
              level, uploads[level].width, width);
        std::vector<uint8_t> desktop(static_cast<size_t>(width) * height * components);
        r.getTexImage(GL_TEXTURE_2D, level, components == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                      desktop.data());
        // The largest level has 128 bytes, so level * 1000 + i is unambiguous: 2003 is byte 3 of
        // level 2.
        for (size_t i = 0; i < desktop.size(); ++i)
            Check(uploads[level].pixels.at(i) == desktop[i], "mipmap byte",
                  static_cast<int>(level * 1000 + i), uploads[level].pixels[i], desktop[i]);
    }
    gl.glDeleteTextures(1, &name);
}

TEST(WebGlReference, GluAndMatricesMatchTheDesktopGlu) {
    // The comparison runs in a child process, so its exits do not end the other tests. Code 1
    // means differences; 2, 3 and 4 mean a missing entry point or an unexpected primitive.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            BindPlatform();
            OpenDisplay("WebGL reference", 64, 64, 32, false);
            const ReadBack r = LookUpReadBack();
            CompareMatrices(r);
            CompareSphere(r, SphereThenTriangle<20, 20>, "sphere 20x20");
            CompareSphere(r, SphereThenTriangle<15, 15>, "sphere 15x15");
            CompareSphere(r, SphereThenTriangle<4, 3>, "sphere 4x3");
            CompareMipmaps(r, 3);
            CompareMipmaps(r, 4);
            std::fprintf(stderr, "%d differences\n", failures);
            std::exit(failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "0 differences");
}

} // namespace
