/*
 * Builds a sink whose entries ignore nearly all they are given and answer only where a caller
 * needs a result. Shaders, programs, buffers and textures draw their names from one counter, so a
 * name is not repeated across kinds or between sinks.
 */
#include "NullWebGl.h"

namespace {

// Starts at 1 because GL reserves 0 for no object.
GLuint nextName = 1;

} // namespace

WebGlSink IdleWebGlSink() {
    WebGlSink s{};
    s.createShader = [](GLenum) { return nextName++; };
    s.shaderSource = [](GLuint, GLsizei, const char* const*, const GLint*) {};
    s.compileShader = [](GLuint) {};
    s.createProgram = [] { return nextName++; };
    s.attachShader = [](GLuint, GLuint) {};
    s.bindAttribLocation = [](GLuint, GLuint, const char*) {};
    s.linkProgram = [](GLuint) {};
    // Answers GL_TRUE to whatever is asked, so a link check passes.
    s.getProgramiv = [](GLuint, GLenum, GLint* value) { *value = GL_TRUE; };
    // Leaves an empty, terminated string, so log needs room for one character.
    s.getProgramInfoLog = [](GLuint, GLsizei, GLsizei*, char* log) { log[0] = 0; };
    s.useProgram = [](GLuint) {};
    // GL reports a missing uniform as -1; 1 reads as found.
    s.getUniformLocation = [](GLuint, const char*) { return GLint{1}; };
    s.uniform1f = [](GLint, GLfloat) {};
    s.genBuffers = [](GLsizei, GLuint* names) { *names = nextName++; };
    s.bindBuffer = [](GLenum, GLuint) {};
    s.bufferData = [](GLenum, ptrdiff_t, const void*, GLenum) {};
    s.enableVertexAttribArray = [](GLuint) {};
    s.vertexAttribPointer = [](GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {};
    s.drawArrays = [](GLenum, GLint, GLsizei) {};
    // With nextName at 5, n = 3 yields 5, 6 and 7.
    s.genTextures = [](GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i)
            names[i] = nextName++;
    };
    s.deleteTextures = [](GLsizei, const GLuint*) {};
    s.bindTexture = [](GLenum, GLuint) {};
    s.texImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
    };
    s.texParameteri = [](GLenum, GLenum, GLint) {};
    s.pixelStorei = [](GLenum, GLint) {};
    s.enable = [](GLenum) {};
    s.disable = [](GLenum) {};
    s.blendFunc = [](GLenum, GLenum) {};
    s.depthFunc = [](GLenum) {};
    s.clearDepthf = [](GLfloat) {};
    s.viewport = [](GLint, GLint, GLsizei, GLsizei) {};
    s.clearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
    s.clear = [](GLbitfield) {};
    // The caller's buffer keeps its earlier contents.
    s.readPixels = [](GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {};
    s.finish = [] {};
    s.getString = [](GLenum) { return reinterpret_cast<const GLubyte*>(""); };
    return s;
}
