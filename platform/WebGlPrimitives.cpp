/*
 * Expands the vertices of one primitive into separate triangles, lines or points and appends them
 * to a list shared with other primitives. WebGlListMode picks the kind of list, and
 * AppendPrimitives switches on that same answer, so a caller that keeps one list per kind never
 * mixes them. SplitPolygons does the cutting once for both filled and outlined polygons: it hands
 * each triangle to a callback with a mask of the edges to draw, which filling ignores.
 */
#include "platform/WebGlPrimitives.h"

namespace {

using Vertices = std::vector<WebGlVertex>;

// Which of a triangle's edges are drawn as lines: a-b, b-c, c-a.
enum : unsigned { edgeAB = 1, edgeBC = 2, edgeCA = 4, allEdges = 7 };

void Triangle(const Vertices& v, size_t a, size_t b, size_t c, Vertices& out) {
    out.push_back(v[a]);
    out.push_back(v[b]);
    out.push_back(v[c]);
}

void Line(const Vertices& v, size_t a, size_t b, Vertices& out) {
    out.push_back(v[a]);
    out.push_back(v[b]);
}

// A triangle's visible edges from its third vertex round, as the desktop draws them.
void TriangleEdges(const Vertices& v, size_t a, size_t b, size_t c, unsigned edges, Vertices& out) {
    if (edges & edgeCA)
        Line(v, c, a, out);
    if (edges & edgeAB)
        Line(v, a, b, out);
    if (edges & edgeBC)
        Line(v, b, c, out);
}

// Each triangle as a, b, c plus the edges that belong to the polygon it came from.
template <typename Emit> void SplitPolygons(GLenum mode, size_t n, Emit emit) {
    // The loop bounds drop incomplete primitives at the end: 5 vertices of GL_TRIANGLES give one
    // triangle, and 7 of GL_QUADS give one quad.
    switch (mode) {
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3)
            emit(i, i + 1, i + 2, allEdges);
        break;
    case GL_TRIANGLE_STRIP:
        // Odd triangles swap their first two vertices to keep the strip's winding.
        for (size_t i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                emit(i, i + 1, i + 2, allEdges);
            else
                emit(i + 1, i, i + 2, allEdges);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON: // convex: the fan of its first vertex fills it
        for (size_t i = 1; i + 1 < n; ++i)
            emit(0, i, i + 1, allEdges);
        break;
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) {
            // Quad 0 1 2 3 is cut along 1-3. The first triangle draws 3-0 and 0-1, the second 1-2
            // and 2-3, so the cut never shows as a line.
            emit(i, i + 1, i + 3, edgeCA | edgeAB);
            emit(i + 1, i + 2, i + 3, edgeAB | edgeBC);
        }
        break;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            // The first quad of a strip has the outline 0 1 3 2 and is cut along 0-3, which
            // neither mask includes. The next quad starts two vertices on, so the edge 2-3 they
            // share is drawn by both.
            emit(i + 2, i, i + 3, edgeCA | edgeAB);
            emit(i, i + 1, i + 3, edgeAB | edgeBC);
        }
        break;
    default:
        break;
    }
}

bool IsPolygonMode(GLenum mode) {
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN ||
           mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON;
}

// GL_POLYGON is outlined here and not through SplitPolygons, whose fan marks all edges and would
// draw lines across the inside.
void PolygonOutline(const Vertices& v, Vertices& out) {
    if (v.size() < 3)
        return;
    for (size_t i = 0; i < v.size(); ++i)
        Line(v, i, (i + 1) % v.size(), out);
}

void SplitLines(GLenum mode, const Vertices& v, Vertices& out) {
    const size_t n = v.size();
    if (mode == GL_LINES) {
        for (size_t i = 0; i + 1 < n; i += 2)
            Line(v, i, i + 1, out);
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i)
        Line(v, i, i + 1, out);
    // The closing line runs from the last vertex back to the first. With two vertices it retraces
    // the only segment; with one there is nothing to close.
    if (mode == GL_LINE_LOOP && n > 1)
        Line(v, n - 1, 0, out);
}

} // namespace

GLenum WebGlListMode(GLenum mode, bool edges) {
    if (IsPolygonMode(mode))
        return edges ? GL_LINES : GL_TRIANGLES;
    if (mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP)
        return GL_LINES;
    return mode == GL_POINTS ? GL_POINTS : webGlNoList;
}

// Existing entries of `list` stay and new ones go after them. `vertices` must be a different
// vector, since growing `list` can move its storage while it is being read.
void AppendPrimitives(GLenum mode, bool edges, const Vertices& vertices, Vertices& list) {
    switch (WebGlListMode(mode, edges)) {
    case GL_TRIANGLES:
        SplitPolygons(mode, vertices.size(), [&](size_t a, size_t b, size_t c, unsigned) {
            Triangle(vertices, a, b, c, list);
        });
        break;
    case GL_LINES:
        if (!IsPolygonMode(mode))
            SplitLines(mode, vertices, list);
        else if (mode == GL_POLYGON)
            PolygonOutline(vertices, list);
        else
            SplitPolygons(mode, vertices.size(), [&](size_t a, size_t b, size_t c, unsigned e) {
                TriangleEdges(vertices, a, b, c, e, list);
            });
        break;
    case GL_POINTS:
        list.insert(list.end(), vertices.begin(), vertices.end());
        break;
    default:
        break;
    }
}
