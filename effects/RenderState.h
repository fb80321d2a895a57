// Initial render state, the trigonometric tables and the textured square
// that most effects draw.
#pragma once

#include <cstdint>

constexpr int32_t circleTableSize = 1280;
// Entries 1..1280: cos and sin of (i - 1) * 0.005 radians, divided by 5. Entry 0 is unused.
extern double circleCos[circleTableSize + 1];
extern double circleSin[circleTableSize + 1];
// Entries 0..17: sin and cos of i * 0.392699.
extern double ringSin[18];
extern double ringCos[18];

// Checked reads of the circle tables: an index outside 1..1280 (only reachable when a slow
// frame skips a scene's set-up) reads the nearest end of the table.
double CircleCos(int32_t i);
double CircleSin(int32_t i);

// Viewport and projection for a window of this size, and the blend and depth state.
void SetupRenderState(int32_t width, int32_t height);
void BuildCircleTables();
void BuildRingTables();

// A textured square of half-size s in the plane z = 0, texture t = 0 at the top edge.
void TexQuad(double s);
// The normal and the four textured corners of TexQuad, without glBegin/glEnd.
void TexQuadCorners(double s);
