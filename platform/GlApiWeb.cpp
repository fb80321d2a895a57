// The web build's GL table: the WebGL backend over the browser's WebGL 1 context.
#include "platform/GlApi.h"
#include "platform/WebGlBackend.h"

#include <GLES2/gl2.h>

GlTable gl;

// The browser has no GLU library: the backend carries its own GLU.
const char* const gluLibraryNames[] = {nullptr};

namespace {

void ShaderSource(GLuint shader, GLsizei count, const char* const* text, const GLint* length) {
    glShaderSource(shader, count, text, length);
}

// The sink counts bytes as ptrdiff_t; the cast gives GL its own size type. Null data reserves the
// space without filling it.
void BufferData(GLenum target, ptrdiff_t size, const void* data, GLenum usage) {
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
}

// With a buffer bound to GL_ARRAY_BUFFER, offset is a byte position in that buffer, not an
// address: 12 skips three floats. The call ties the attribute to the buffer bound at that moment,
// so bindBuffer has to come first.
void VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                         GLsizei stride, const void* offset) {
    glVertexAttribPointer(index, size, type, normalized, stride, offset);
}

// WebGL 1 converts no formats here: internalFormat has to equal format, or the call fails with a
// GL error and the texture keeps its old image.
void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                GLint border, GLenum format, GLenum type, const void* pixels) {
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

// Rows arrive bottom first and are padded to the pack alignment, so pixels needs room for the
// padded rows.
void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                void* pixels) {
    glReadPixels(x, y, width, height, format, type, pixels);
}

// Joins each operation of the backend to the GL ES 2 call that carries it out. Building the sink
// makes no GL call, so it can be done before a context exists; the functions in it need a current
// one when they run.
WebGlSink BrowserSink() {
    WebGlSink sink{};
    sink.createShader = [](GLenum type) { return glCreateShader(type); };
    sink.shaderSource = ShaderSource;
    sink.compileShader = [](GLuint shader) { glCompileShader(shader); };
    sink.createProgram = [] { return glCreateProgram(); };
    sink.attachShader = [](GLuint program, GLuint shader) { glAttachShader(program, shader); };
    // A binding takes effect at the next link, so it has to be made before linkProgram; on a
    // linked program it changes nothing until a relink.
    sink.bindAttribLocation = [](GLuint program, GLuint index, const char* name) {
        glBindAttribLocation(program, index, name);
    };
    sink.linkProgram = [](GLuint program) { glLinkProgram(program); };
    sink.getProgramiv = [](GLuint program, GLenum pname, GLint* value) {
        glGetProgramiv(program, pname, value);
    };
    // Size counts the closing zero and the length written back does not: a log of 10 characters
    // needs a size of 11.
    sink.getProgramInfoLog = [](GLuint program, GLsizei size, GLsizei* length, char* log) {
        glGetProgramInfoLog(program, size, length, log);
    };
    sink.useProgram = [](GLuint program) { glUseProgram(program); };
    // Gives -1 for a name that is not an active uniform, and uniform1f ignores that location
    // without an error. The program has to be linked first.
    sink.getUniformLocation = [](GLuint program, const char* name) {
        return glGetUniformLocation(program, name);
    };
    // Sets the value in the program in use, so useProgram comes before it.
    sink.uniform1f = [](GLint location, GLfloat value) { glUniform1f(location, value); };
    sink.genBuffers = [](GLsizei n, GLuint* buffers) { glGenBuffers(n, buffers); };
    sink.bindBuffer = [](GLenum target, GLuint buffer) { glBindBuffer(target, buffer); };
    sink.bufferData = BufferData;
    sink.enableVertexAttribArray = [](GLuint index) { glEnableVertexAttribArray(index); };
    sink.vertexAttribPointer = VertexAttribPointer;
    // GL ES 2 draws points, lines and triangles only; quads have to reach this call as triangles,
    // 6 vertices for each.
    sink.drawArrays = [](GLenum mode, GLint first, GLsizei count) {
        glDrawArrays(mode, first, count);
    };
    sink.genTextures = [](GLsizei n, GLuint* textures) { glGenTextures(n, textures); };
    sink.deleteTextures = [](GLsizei n, const GLuint* textures) { glDeleteTextures(n, textures); };
    sink.bindTexture = [](GLenum target, GLuint texture) { glBindTexture(target, texture); };
    sink.texImage2D = TexImage2D;
    // WebGL 1 samples a texture whose sides are not powers of two as black unless it clamps to the
    // edge and uses no mipmap filter.
    sink.texParameteri = [](GLenum target, GLenum pname, GLint param) {
        glTexParameteri(target, pname, param);
    };
    sink.pixelStorei = [](GLenum pname, GLint param) { glPixelStorei(pname, param); };
    sink.enable = [](GLenum cap) { glEnable(cap); };
    sink.disable = [](GLenum cap) { glDisable(cap); };
    sink.blendFunc = [](GLenum s, GLenum d) { glBlendFunc(s, d); };
    sink.depthFunc = [](GLenum func) { glDepthFunc(func); };
    // GL ES takes the depth as a float, where the table's glClearDepth takes a double.
    sink.clearDepthf = [](GLfloat depth) { glClearDepthf(depth); };
    sink.viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); };
    sink.clearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glClearColor(r, g, b, a); };
    sink.clear = [](GLbitfield mask) { glClear(mask); };
    sink.readPixels = ReadPixels;
    sink.finish = [] { glFinish(); };
    sink.getString = [](GLenum name) { return glGetString(name); };
    return sink;
}

} // namespace

// No context exists yet: the backend makes its WebGL objects when the display reports one.
bool BindGlTable(GlLookup, std::string&) {
    // Neither argument is used: the pointers come from the backend, with no lookup by name that
    // could fail, so the result is always true.
    InstallWebGlBackend(gl, BrowserSink());
    return true;
}

void UnbindGlTable() {
    // Only the pointers are cleared: there is no library to close here, and no WebGL object is
    // deleted.
    gl = GlTable{};
}
