// Turns what one glBegin/glEnd pair collected into something WebGL draws: quads and quad
// strips become triangles, polygons drawn as lines become their edges. Triangles and edges
// come in the order the desktop's software renderer splits them.
#pragma once

#include "platform/GlApi.h"

#include <vector>

// One vertex as the shader reads it: position, colour, texture coordinate.
struct WebGlVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

struct WebGlPrimitive {
    GLenum mode;              // a WebGL mode: GL_TRIANGLES, GL_LINES, ...
    const WebGlVertex* first; // the collected vertices or `scratch`
    size_t count;
};

// `edges`: the polygon mode is GL_LINE. `scratch` holds any vertices made here.
WebGlPrimitive AssemblePrimitive(GLenum mode, bool edges, const std::vector<WebGlVertex>& vertices,
                                 std::vector<WebGlVertex>& scratch);
