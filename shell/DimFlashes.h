// The "Dim flashing lights" option: the show is fixed, so where it flashes is known before it
// plays. A table made from the flash analysis of the whole show (DimSpans.cpp, written by
// `ostrel-capture --flashes --dim-table`) lists the spans to dim and how far; each frame in or
// near one is darkened by a full-screen multiply at the end of its drawing. The brightness
// depends on the step's time alone, so every way the show runs draws a step alike, and frames
// away from the spans are untouched.
#pragma once

#include <cstdint>

struct DimSpan {
    int32_t fromMs, toMs; // dimmed at `level` from the first to the last, both included
    float level;          // the factor the colours are multiplied by, 0 to 1
};
extern const DimSpan dimSpans[];
extern const int32_t dimSpanCount;

// The darkening eases in over this long before a span and out over this long after it.
constexpr int32_t dimEaseInMs = 300;
constexpr int32_t dimEaseOutMs = 1000;

// The factor the frame at t is multiplied by: 1 away from every span.
float DimLevelAt(int32_t t);
// Watches the state calls the darkening changes, so it can put them back; after the display
// opens, when the option is on.
void StartDimming();
void StopDimming();
// Darkens the frame drawn at t, if it is in or near a span (StartDimming first).
void DimFrame(int32_t t);
