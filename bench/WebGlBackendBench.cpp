// The WebGL backend's own per-frame cost on the heaviest late scenes: the urchin's sprites (a
// matrix and one small draw each) and the tube's quads, with a WebGL that does nothing.
#include "LateSceneFrames.h"

#include "platform/GlApi.h"
#include "platform/WebGlBackend.h"

#include <benchmark/benchmark.h>

namespace {

GLuint nextName = 1;

WebGlSink IdleWebGl() {
    WebGlSink s{};
    s.createShader = [](GLenum) { return nextName++; };
    s.shaderSource = [](GLuint, GLsizei, const char* const*, const GLint*) {};
    s.compileShader = [](GLuint) {};
    s.createProgram = [] { return nextName++; };
    s.attachShader = [](GLuint, GLuint) {};
    s.bindAttribLocation = [](GLuint, GLuint, const char*) {};
    s.linkProgram = [](GLuint) {};
    s.getProgramiv = [](GLuint, GLenum, GLint* value) { *value = GL_TRUE; };
    s.getProgramInfoLog = [](GLuint, GLsizei, GLsizei*, char* log) { log[0] = 0; };
    s.useProgram = [](GLuint) {};
    s.getUniformLocation = [](GLuint, const char*) { return GLint{1}; };
    s.uniformMatrix4fv = [](GLint, GLsizei, GLboolean, const GLfloat* m) {
        benchmark::DoNotOptimize(m);
    };
    s.uniform1f = [](GLint, GLfloat) {};
    s.genBuffers = [](GLsizei, GLuint* names) { *names = nextName++; };
    s.bindBuffer = [](GLenum, GLuint) {};
    s.bufferData = [](GLenum, ptrdiff_t, const void* data, GLenum) {
        benchmark::DoNotOptimize(data);
    };
    s.enableVertexAttribArray = [](GLuint) {};
    s.vertexAttribPointer = [](GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {};
    s.drawArrays = [](GLenum, GLint, GLsizei) {};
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
    s.readPixels = [](GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {};
    s.finish = [] {};
    s.getString = [](GLenum) { return reinterpret_cast<const GLubyte*>(""); };
    return s;
}

// The backend in the program's table for the benchmark's life.
struct BackendInstalled {
    GlTable previous = gl;
    BackendInstalled() {
        InstallWebGlBackend(gl, IdleWebGl());
        WebGlBackendContextCreated();
    }
    ~BackendInstalled() { gl = previous; }
};

void BM_WebGlUrchinFrame(benchmark::State& state) {
    BackendInstalled backend;
    PlayUrchinFrames(state);
}
BENCHMARK(BM_WebGlUrchinFrame);

void BM_WebGlTubeFrame(benchmark::State& state) {
    BackendInstalled backend;
    PlayTubeFrames(state);
}
BENCHMARK(BM_WebGlTubeFrame);

} // namespace
