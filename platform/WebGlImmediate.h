// The backend's own drawing and upload calls, for its GLU part.
#pragma once

#include "platform/GlApi.h"

#include <cstdint>
#include <vector>

void ImmediateBegin(GLenum mode);
void ImmediateEnd();
void ImmediateVertex(GLfloat x, GLfloat y, GLfloat z);
void ImmediateTexCoord(GLfloat s, GLfloat t);
// Multiplies the current matrix by `m` (column-major), as glMultMatrixd does.
void MultiplyCurrentMatrix(const double m[16]);
// Reads the caller's pixels as glTexImage2D would (unpack alignment included) into WebGL's
// layout for `components`; false for a format it does not read.
bool ReadCallerPixels(const void* pixels, int width, int height, GLenum format, int components,
                      std::vector<uint8_t>& out);
// One level of the bound texture in WebGL's layout for `components` (3 or 4).
void UploadTextureLevel(GLint level, int components, int width, int height, const uint8_t* pixels);
// Fills the GLU entries of `table`.
void FillWebGlGlu(GlTable& table);
