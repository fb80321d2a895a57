// The one table through which every OpenGL 1.1 and GLU call of the program goes.
// Entry points are bound by name at start-up; tests put a recorder in its place.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <string>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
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

// Entry points use the GL calling convention (APIENTRY), which differs from C++'s on Windows.
#define OSTREL_GL_MEMBER(ret, name, params, args) ret(APIENTRY* name) params = nullptr;

struct GlTable {
    OSTREL_GL_FUNCTIONS(OSTREL_GL_MEMBER)
    OSTREL_GLU_FUNCTIONS(OSTREL_GL_MEMBER)
};

// The program's table. Calls read `gl.glBegin(GL_QUADS)`.
extern GlTable gl;

// Looks every GL entry point up with the loader given (SDL's GL loader in the program) and
// every GLU entry point in the system GLU library, found by the platform's gluLibraryNames. On
// failure `missing` names what was not found and the table is left unusable; nothing may call
// through it then.
using GlLookup = void* (*)(const char* name);
bool BindGlTable(GlLookup lookupGl, std::string& missing);

// Releases the GLU library opened by BindGlTable.
void UnbindGlTable();

// The GLU library's file names on this platform, most usual first; nullptr ends the list.
extern const char* const gluLibraryNames[];
