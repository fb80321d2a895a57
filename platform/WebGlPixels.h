// Pixel conversions of the WebGL backend: WebGL 1 takes only RGB or RGBA bytes in the layout
// it stores, and reads back only RGBA.
#pragma once

#include "platform/GlApi.h"

#include <cstdint>
#include <vector>

// 3 or 4 for the internal formats the desktop accepts as RGB or RGBA, 0 for any other.
int StoredComponents(GLint internalFormat);

// The format WebGL stores `components` (3 or 4) as.
GLenum WebGlFormat(int components);

// Rewrites `pixels` (GL_RGB, GL_BGR, GL_RGBA or GL_BGRA_EXT bytes, rows `unpackAlignment`
// aligned) into tight rows of `components` bytes, R first. A missing alpha is 255. False for a
// format it does not read.
bool ToWebGlPixels(const void* pixels, int width, int height, GLenum format, int unpackAlignment,
                   int components, std::vector<uint8_t>& out);

// The next mipmap level as the desktop GLU makes it: each pixel the mean of the 2x2 block above
// it rounded to the nearest, or, once a side is 1, of the pair above it rounded down.
void HalveImage(const uint8_t* pixels, int width, int height, int components,
                std::vector<uint8_t>& out);

// RGBA rows as WebGL reads them into RGB rows aligned to `packAlignment`.
void RgbaToRgb(const uint8_t* rgba, int width, int height, int packAlignment, uint8_t* rgb);
