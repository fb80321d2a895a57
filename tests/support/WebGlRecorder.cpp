#include "support/WebGlRecorder.h"

#include "nullgl/NullWebGl.h"

#include <algorithm>
#include <cstring>

WebGlRecording webGlRecording;

namespace {

WebGlRecording& rec = webGlRecording;
std::array<float, 16> matrixSent{};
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
        return nextName++;
    };
    s.getUniformLocation = [](GLuint, const char* name) {
        return static_cast<GLint>(std::strcmp(name, "matrix") == 0 ? 1 : 2);
    };
    s.uniformMatrix4fv = [](GLint, GLsizei, GLboolean, const GLfloat* m) {
        std::copy(m, m + 16, matrixSent.begin());
    };
    s.uniform1f = [](GLint, GLfloat value) { texturedSent = value; };
    s.bufferData = [](GLenum, ptrdiff_t size, const void* data, GLenum) {
        Note("bufferData");
        const auto* bytes = static_cast<const uint8_t*>(data);
        bufferBytes.assign(bytes, bytes + size);
    };
    s.drawArrays = [](GLenum mode, GLint first, GLsizei count) {
        Note("drawArrays");
        WebGlDraw draw{mode, {}, matrixSent, texturedSent};
        const auto* vertices = reinterpret_cast<const WebGlVertex*>(bufferBytes.data());
        draw.vertices.assign(vertices + first, vertices + first + count);
        rec.draws.push_back(draw);
    };
    s.deleteTextures = [](GLsizei, const GLuint*) { Note("deleteTextures"); };
    s.bindTexture = [](GLenum, GLuint) { Note("bindTexture"); };
    s.texImage2D = [](GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                      GLint, GLenum format, GLenum, const void* pixels) {
        WebGlUpload upload{level, internalFormat, width, height, format, {}};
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
        std::memcpy(pixels, rec.framebuffer.data(), std::min(size, rec.framebuffer.size()));
    };
    s.finish = [] { Note("finish"); };
    s.getString = [](GLenum) { return reinterpret_cast<const GLubyte*>("WebGL 1.0"); };
    return s;
}

} // namespace

void InstallRecordedWebGl(GlTable& table) {
    InstallWebGlBackend(table, RecordingSink());
    WebGlBackendContextCreated();
    rec = WebGlRecording{};
    texturedSent = -1;
}
