/*
 * Puts a recording sink beneath the real WebGL backend and turns its draws into comparable shapes.
 * Vertex data and the uniform are sent separately from the draw that uses them, so the latest of
 * each is kept here and joined into one record at drawArrays. ShapesDrawn then splits the recorded
 * draws into single triangles, lines and points, so tests need not care which mode was sent.
 */
#include "support/WebGlRecorder.h"

#include "nullgl/NullWebGl.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

WebGlRecording webGlRecording;

namespace {

// Another name for the global, not a copy: assigning to it replaces the contents tests read
// through webGlRecording.
WebGlRecording& rec = webGlRecording;
// Stays at -1 until a uniform is sent, which marks draws made before that.
float texturedSent = -1;
std::vector<uint8_t> bufferBytes;
GLuint nextName = 1;

void Note(const char* name) {
    rec.calls.emplace_back(name);
}

// What the backend sends is recorded; the shader set-up and binding calls stay idle.
WebGlSink RecordingSink() {
    WebGlSink s = IdleWebGlSink();
    s.createProgram = [] {
        ++rec.programsMade;
        // The counter is not reset on a new install, so programs from different contexts get
        // different names.
        return nextName++;
    };
    s.uniform1f = [](GLint, GLfloat value) { texturedSent = value; };
    s.bufferData = [](GLenum, ptrdiff_t size, const void* data, GLenum) {
        Note("bufferData");
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Copied at once, since the caller may reuse its memory after the call.
        bufferBytes.assign(bytes, bytes + size);
    };
    s.drawArrays = [](GLenum mode, GLint first, GLsizei count) {
        Note("drawArrays");
        WebGlDraw draw{mode, {}, texturedSent};
        // Reads the buffer as packed WebGlVertex values from its start; first 4 and count 3 take
        // vertices 4, 5 and 6.
        const auto* vertices = reinterpret_cast<const WebGlVertex*>(bufferBytes.data());
        draw.vertices.assign(vertices + first, vertices + first + count);
        rec.draws.push_back(draw);
    };
    s.deleteTextures = [](GLsizei, const GLuint*) { Note("deleteTextures"); };
    s.bindTexture = [](GLenum, GLuint) { Note("bindTexture"); };
    s.texImage2D = [](GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                      GLint, GLenum format, GLenum, const void* pixels) {
        WebGlUpload upload{level, internalFormat, width, height, format, {}};
        // Rows are taken as unpadded bytes, 3 per pixel for GL_RGB and 4 otherwise: 2 x 2 RGB
        // pixels make 12. A null pointer leaves the recorded pixels empty.
        const size_t size = static_cast<size_t>(width) * height * (format == GL_RGB ? 3 : 4);
        if (pixels)
            upload.pixels.assign(static_cast<const uint8_t*>(pixels),
                                 static_cast<const uint8_t*>(pixels) + size);
        rec.uploads.push_back(upload);
    };
    s.texParameteri = [](GLenum, GLenum, GLint) { Note("texParameteri"); };
    s.enable = [](GLenum) { Note("enable"); };
    s.disable = [](GLenum) { Note("disable"); };
    s.blendFunc = [](GLenum, GLenum) { Note("blendFunc"); };
    s.depthFunc = [](GLenum) { Note("depthFunc"); };
    s.clearDepthf = [](GLfloat) { Note("clearDepthf"); };
    s.viewport = [](GLint, GLint, GLsizei, GLsizei) { Note("viewport"); };
    s.clearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) { Note("clearColor"); };
    s.clear = [](GLbitfield) { Note("clear"); };
    s.readPixels = [](GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum,
                      void* pixels) {
        Note(format == GL_RGBA ? "readPixels RGBA" : "readPixels other");
        const size_t size = static_cast<size_t>(width) * height * 4;
        // Copies no more than both sides hold; if the prepared framebuffer is short, the rest of
        // the caller's buffer stays untouched.
        const size_t have = std::min(size, rec.framebuffer.size());
        if (have > 0)
            std::memcpy(pixels, rec.framebuffer.data(), have);
    };
    s.finish = [] { Note("finish"); };
    s.getString = [](GLenum) { return reinterpret_cast<const GLubyte*>("WebGL 1.0"); };
    return s;
}

using Vertices = std::vector<WebGlVertex>;

void Shape(GLenum kind, const Vertices& v, std::initializer_list<size_t> at,
           std::vector<WebGlShape>& out) {
    WebGlShape shape{kind, {}};
    for (size_t i : at)
        shape.vertices.push_back(v[i]);
    out.push_back(shape);
}

// The primitives of one draw as OpenGL ES 2.0 defines them for each mode.
void ShapesOf(const WebGlDraw& draw, std::vector<WebGlShape>& out) {
    const Vertices& v = draw.vertices;
    const size_t n = v.size();
    switch (draw.mode) {
    case GL_TRIANGLES:
        // Written as i + 2 < n because n - 2 would wrap round for an unsigned n below 2. Leftover
        // vertices are dropped: 7 give two triangles.
        for (size_t i = 0; i + 2 < n; i += 3)
            Shape(GL_TRIANGLES, v, {i, i + 1, i + 2}, out);
        break;
    case GL_TRIANGLE_STRIP:
        // Every second triangle swaps its first two vertices to keep the winding the same:
        // vertices 0 to 3 give (0, 1, 2) and (2, 1, 3).
        for (size_t i = 0; i + 2 < n; ++i)
            Shape(GL_TRIANGLES, v, {i % 2 ? i + 1 : i, i % 2 ? i : i + 1, i + 2}, out);
        break;
    case GL_TRIANGLE_FAN:
        for (size_t i = 1; i + 1 < n; ++i)
            Shape(GL_TRIANGLES, v, {0, i, i + 1}, out);
        break;
    case GL_LINES:
        for (size_t i = 0; i + 1 < n; i += 2)
            Shape(GL_LINES, v, {i, i + 1}, out);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (size_t i = 0; i + 1 < n; ++i)
            Shape(GL_LINES, v, {i, i + 1}, out);
        // The closing segment runs from last to first, so a loop of two vertices gives two
        // segments. A single vertex gives none.
        if (draw.mode == GL_LINE_LOOP && n > 1)
            Shape(GL_LINES, v, {n - 1, 0}, out);
        break;
    case GL_POINTS:
        for (size_t i = 0; i < n; ++i)
            Shape(GL_POINTS, v, {i}, out);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<WebGlShape> ShapesDrawn(const std::vector<WebGlDraw>& draws) {
    std::vector<WebGlShape> shapes;
    for (const WebGlDraw& draw : draws)
        ShapesOf(draw, shapes);
    return shapes;
}

void InstallRecordedWebGl(GlTable& table) {
    InstallWebGlBackend(table, RecordingSink());
    WebGlBackendContextCreated();
    // Cleared last, so that nothing sent during the installation shows up and programsMade counts
    // from zero.
    rec = WebGlRecording{};
    texturedSent = -1;
}
