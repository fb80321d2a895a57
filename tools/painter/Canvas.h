// A floating-point RGB picture and the drawing operations the painter uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0;
};

Color Mix(Color a, Color b, float t);
Color Scale(Color c, float s);

struct Canvas {
    int width = 0, height = 0;
    std::vector<float> rgb; // width * height * 3, 0..1 where visible

    Canvas() = default;
    Canvas(int w, int h, Color fill = {});
    float* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const float* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A coverage mask, 0..1, the same size as the canvas it is applied to.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> value;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), value(static_cast<size_t>(w) * h, 0.0f) {}
    float& At(int x, int y) { return value[static_cast<size_t>(y) * width + x]; }
    float At(int x, int y) const { return value[static_cast<size_t>(y) * width + x]; }
};

enum class Blend { Over, Add, Multiply };

// Paints `color` through the mask: Over blends towards it by coverage, Add adds it.
void Apply(Canvas& canvas, const Mask& mask, Color color, Blend blend, float opacity = 1.0f);

// Shapes into a mask (max with what is there). Coordinates in pixels, anti-aliased edges.
void MaskDisc(Mask& mask, float cx, float cy, float radius, float softness = 1.0f);
// A capsule from a to b whose width runs from wa to wb.
void MaskSegment(Mask& mask, float ax, float ay, float bx, float by, float wa, float wb,
                 float softness = 1.0f);
// Gaussian-like glow: exp(-d^2 / r^2) * strength, added (clamped to 1).
void MaskGlow(Mask& mask, float cx, float cy, float radius, float strength);
// Filled polygon by even-odd rule with 4x4 supersampling.
void MaskPolygon(Mask& mask, const std::vector<float>& xy);

struct Point {
    float x = 0, y = 0;
};
Point Bezier(Point a, Point b, Point c, Point d, float t);
// An ink stroke along a cubic curve: tapered at both ends, width `width` in the middle.
void MaskStroke(Mask& mask, Point a, Point b, Point c, Point d, float width, float taperStart = 1,
                float taperEnd = 1);
// A polyline stroke through points with a width profile (0..1 along the line).
void MaskPolyline(Mask& mask, const std::vector<Point>& points, float width, float taperStart,
                  float taperEnd);

// Wrapping blurs across the edges as if the picture tiled.
void Blur(Canvas& canvas, float radius, bool wrap = false);
void Blur(Mask& mask, float radius, bool wrap = false);

// Smooth periodic noise: period in cells across the whole picture, so it tiles seamlessly.
float TileNoise(float u, float v, int period, uint32_t seed);
// Sum of octaves of TileNoise, 0..1.
float TileFbm(float u, float v, int period, int octaves, uint32_t seed);

uint32_t Hash(uint32_t x);
float HashUnit(uint32_t x); // [0, 1)

// Fixed-seed dice for placing things: the same seed paints the same picture.
struct Dice {
    uint32_t state;
    explicit Dice(uint32_t seed) : state(Hash(seed + 0x51ed27u)) {}
    float Unit() { // [0, 1)
        state = Hash(state + 0x6d2b79f5u);
        return (state >> 8) * (1.0f / 16777216.0f);
    }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    int Below(int n) { return static_cast<int>(Unit() * n); }
};

// Bytes for the encoder: interleaved R, G, B, clamped and rounded.
std::vector<uint8_t> ToBytes(const Canvas& canvas);
