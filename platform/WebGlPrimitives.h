// Turns what one glBegin/glEnd pair collected into a list WebGL draws, so that consecutive
// pairs can share one draw: quads, strips, fans and polygons become triangles, line strips and
// loops become separate lines, polygons drawn as lines become their edges. Triangles and edges
// come in the order the desktop's software renderer splits them.
#pragma once

#include "platform/GlApi.h"

#include <vector>

// One vertex as the shader reads it: clip-space position, colour, texture coordinate.
struct WebGlVertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
};

// No list: the mode draws nothing (GL_POINTS is 0).
inline constexpr GLenum webGlNoList = 0xFFFFFFFF;

// The WebGL list a pair of `mode` joins: GL_TRIANGLES, GL_LINES, GL_POINTS or webGlNoList.
// `edges`: the polygon mode is GL_LINE.
GLenum WebGlListMode(GLenum mode, bool edges);

// Appends the pair's primitives to `list`, as WebGlListMode's list.
void AppendPrimitives(GLenum mode, bool edges, const std::vector<WebGlVertex>& vertices,
                      std::vector<WebGlVertex>& list);
