// The program's GL 1.1 and GLU calls carried out over WebGL 1: immediate mode transformed on the
// CPU, where the matrices are kept, and consecutive glBegin/glEnd pairs that draw alike gathered
// into one draw; texture times colour in one shader. WebGL state is sent only when it changes.
// Nothing here includes a browser header: the WebGL calls come through a WebGlSink, so tests
// can record what would reach WebGL.
#pragma once

#include "platform/GlApi.h"

#include <cstddef>

// The WebGL 1 (OpenGL ES 2.0) calls the backend makes, with their ES signatures.
struct WebGlSink {
    GLuint (*createShader)(GLenum type);
    void (*shaderSource)(GLuint shader, GLsizei count, const char* const* text,
                         const GLint* length);
    void (*compileShader)(GLuint shader);
    GLuint (*createProgram)();
    void (*attachShader)(GLuint program, GLuint shader);
    void (*bindAttribLocation)(GLuint program, GLuint index, const char* name);
    void (*linkProgram)(GLuint program);
    void (*getProgramiv)(GLuint program, GLenum pname, GLint* value);
    void (*getProgramInfoLog)(GLuint program, GLsizei size, GLsizei* length, char* log);
    void (*useProgram)(GLuint program);
    GLint (*getUniformLocation)(GLuint program, const char* name);
    void (*uniform1f)(GLint location, GLfloat value);
    void (*genBuffers)(GLsizei n, GLuint* buffers);
    void (*bindBuffer)(GLenum target, GLuint buffer);
    void (*bufferData)(GLenum target, ptrdiff_t size, const void* data, GLenum usage);
    void (*enableVertexAttribArray)(GLuint index);
    void (*vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* offset);
    void (*drawArrays)(GLenum mode, GLint first, GLsizei count);
    void (*genTextures)(GLsizei n, GLuint* textures);
    void (*deleteTextures)(GLsizei n, const GLuint* textures);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*texImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels);
    void (*texParameteri)(GLenum target, GLenum pname, GLint param);
    void (*pixelStorei)(GLenum pname, GLint param);
    void (*enable)(GLenum cap);
    void (*disable)(GLenum cap);
    void (*blendFunc)(GLenum sfactor, GLenum dfactor);
    void (*depthFunc)(GLenum func);
    void (*clearDepthf)(GLfloat depth);
    void (*viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*clearColor)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void (*clear)(GLbitfield mask);
    void (*readPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       void* pixels);
    void (*finish)();
    const GLubyte* (*getString)(GLenum name);
};

// Where the shader reads each vertex attribute.
enum WebGlAttribute : GLuint { webGlPosition = 0, webGlColour = 1, webGlTexCoord = 2 };

// Fills every GL and GLU entry of `table` with the backend, which then talks to `sink`.
// Installing makes no WebGL call: that waits for WebGlBackendContextCreated.
void InstallWebGlBackend(GlTable& table, const WebGlSink& sink);

// A new WebGL context is current: the backend makes its shader program and vertex buffer in it
// and starts from OpenGL's initial state (identity matrices, white, no textures).
void WebGlBackendContextCreated();

// Draws what the backend has gathered; the display calls it before it presents a frame.
// Clearing, reading pixels and glFinish do so themselves.
void WebGlBackendFlush();
