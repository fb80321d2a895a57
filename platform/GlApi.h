// The one table through which every OpenGL 1.1 and GLU call of the program goes.
// Entry points are bound by name at start-up; tests put a recorder in its place.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <string>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
// Framebuffer objects (OpenGL 3.0); Windows' own gl.h stops at 1.1.
#ifndef GL_FRAMEBUFFER
#define GL_FRAMEBUFFER 0x8D40
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
#define GL_RENDERBUFFER 0x8D41
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#endif
#ifndef GL_DEPTH_COMPONENT16
#define GL_DEPTH_COMPONENT16 0x81A5
#define GL_DEPTH_COMPONENT24 0x81A6
#endif

// X(return type, name, parameter list, argument list)
#define OSTREL_GL_FUNCTIONS(X)                                                                     \
    X(void, glBegin, (GLenum mode), (mode))                                                        \
    X(void, glEnd, (), ())                                                                         \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                              \
    X(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                              \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                          \
    X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                 \
    X(void, glLoadIdentity, (), ())                                                                \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                   \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                            \
    X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))         \
    X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                    \
    X(void, glShadeModel, (GLenum mode), (mode))                                                   \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))          \
    X(void, glClearDepth, (GLclampd depth), (depth))                                               \
    X(void, glClear, (GLbitfield mask), (mask))                                                    \
    X(void, glDepthFunc, (GLenum func), (func))                                                    \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode))                                  \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                     \
    X(void, glEnable, (GLenum cap), (cap))                                                         \
    X(void, glDisable, (GLenum cap), (cap))                                                        \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                               \
    X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                          \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                  \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                     \
    X(void, glTexImage2D,                                                                          \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,            \
       GLint border, GLenum format, GLenum type, const GLvoid* pixels),                            \
      (target, level, internalFormat, width, height, border, format, type, pixels))                \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))   \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                            \
    X(void, glReadPixels,                                                                          \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,                \
       GLvoid * pixels),                                                                           \
      (x, y, width, height, format, type, pixels))                                                 \
    X(void, glReadBuffer, (GLenum mode), (mode))                                                   \
    X(void, glFinish, (), ())                                                                      \
    X(const GLubyte*, glGetString, (GLenum name), (name))

#define OSTREL_GLU_FUNCTIONS(X)                                                                    \
    X(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),       \
      (fovy, aspect, zNear, zFar))                                                                 \
    X(GLint, gluBuild2DMipmaps,                                                                    \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,          \
       GLenum type, const void* data),                                                             \
      (target, internalFormat, width, height, format, type, data))                                 \
    X(GLUquadric*, gluNewQuadric, (), ())                                                          \
    X(void, gluDeleteQuadric, (GLUquadric * quad), (quad))                                         \
    X(void, gluQuadricTexture, (GLUquadric * quad, GLboolean texture), (quad, texture))            \
    X(void, gluSphere, (GLUquadric * quad, GLdouble radius, GLint slices, GLint stacks),           \
      (quad, radius, slices, stacks))

// Only a full-screen run on a display without a mode of the chosen size needs these: its frame is
// drawn offscreen and scaled to the screen.
#define OSTREL_GL_FRAMEBUFFER_FUNCTIONS(X)                                                         \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * ids), (n, ids))                                \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* ids), (n, ids))                        \
    X(void, glBindFramebuffer, (GLenum target, GLuint id), (target, id))                           \
    X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                 \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint * ids), (n, ids))                               \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* ids), (n, ids))                       \
    X(void, glBindRenderbuffer, (GLenum target, GLuint id), (target, id))                          \
    X(void, glRenderbufferStorage,                                                                 \
      (GLenum target, GLenum internalFormat, GLsizei width, GLsizei height),                       \
      (target, internalFormat, width, height))                                                     \
    X(void, glFramebufferRenderbuffer,                                                             \
      (GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer),          \
      (target, attachment, renderbufferTarget, renderbuffer))                                      \
    X(void, glBlitFramebuffer,                                                                     \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,  \
       GLint dstY1, GLbitfield mask, GLenum filter),                                               \
      (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))                      \
    X(void, glGetFloatv, (GLenum name, GLfloat * values), (name, values))

// Entry points use the GL calling convention (APIENTRY), which differs from C++'s on Windows.
#define OSTREL_GL_MEMBER(ret, name, params, args) ret(APIENTRY* name) params = nullptr;

struct GlTable {
    OSTREL_GL_FUNCTIONS(OSTREL_GL_MEMBER)
    OSTREL_GLU_FUNCTIONS(OSTREL_GL_MEMBER)
    OSTREL_GL_FRAMEBUFFER_FUNCTIONS(OSTREL_GL_MEMBER)
};

// The program's table. Calls read `gl.glBegin(GL_QUADS)`.
extern GlTable gl;

// Looks every GL entry point up with the loader given (SDL's GL loader in the program) and
// every GLU entry point in the system GLU library, found by the platform's gluLibraryNames. On
// failure `missing` names what was not found and the table is left unusable; nothing may call
// through it then.
using GlLookup = void* (*)(const char* name);
bool BindGlTable(GlLookup lookupGl, std::string& missing);

// Binds the framebuffer entry points, all or none; false when one is missing. Needs a current
// context: Windows names extension entry points only then.
bool BindGlFramebuffers(GlLookup lookupGl);

// Releases the GLU library opened by BindGlTable.
void UnbindGlTable();

// The GLU library's file names on this platform, most usual first; nullptr ends the list.
extern const char* const gluLibraryNames[];
