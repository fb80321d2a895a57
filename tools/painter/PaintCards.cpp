// Cards with words: the loading card, the closing logo and the two closing strips.
#include "FontText.h"
#include "Paintings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

const Color kWhite{1.0f, 1.0f, 1.0f};
const Color kInk{0.1f, 0.12f, 0.19f};
const Color kTeal{0.05f, 0.55f, 0.6f};
const Color kAmber{0.95f, 0.62f, 0.2f};

void Text(Canvas& canvas, Face face, float size, const std::string& text, float cx, float baseline,
          Color color, float tracking = 0.0f, Blend blend = Blend::Over) {
    Mask mask(canvas.width, canvas.height);
    MaskTextCentred(mask, face, size, text, cx, baseline, tracking);
    Apply(canvas, mask, color, blend);
}

void Rule(Canvas& canvas, float x0, float x1, float y, float width, Color color) {
    Mask mask(canvas.width, canvas.height);
    MaskSegment(mask, x0, y, x1, y, width, width);
    Apply(canvas, mask, color, Blend::Over);
}

// A kestrel in flight, seen from below: body, swept wings, fanned tail; s is the wingspan.
std::vector<float> BirdOutline(float cx, float cy, float s) {
    const float shape[] = {0.0f,   -0.16f, 0.04f,  -0.1f, 0.1f,   -0.08f, 0.3f,   -0.12f, 0.5f,
                           -0.02f, 0.28f,  0.0f,   0.08f, 0.04f,  0.06f,  0.1f,   0.1f,   0.26f,
                           0.0f,   0.22f,  -0.1f,  0.26f, -0.06f, 0.1f,   -0.08f, 0.04f,  -0.28f,
                           0.0f,   -0.5f,  -0.02f, -0.3f, -0.12f, -0.1f,  -0.08f, -0.04f, -0.1f};
    std::vector<float> xy;
    for (size_t i = 0; i < sizeof(shape) / sizeof(float); i += 2) {
        xy.push_back(cx + shape[i] * s);
        xy.push_back(cy + shape[i + 1] * s);
    }
    return xy;
}

} // namespace

// The title card: night blue, orbit lines, a kestrel, "Ostrel" and "loading".
Canvas PaintLoading(int size) {
    Canvas canvas(size, size);
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half * 0.8f) / size;
            float grain = HashUnit(static_cast<uint32_t>(y * size + x) + 77) * 0.025f;
            float k = std::exp(-d * d * 4.0f);
            float* p = canvas.At(x, y);
            p[0] = 0.03f + 0.1f * k + grain;
            p[1] = 0.05f + 0.16f * k + grain;
            p[2] = 0.1f + 0.28f * k + grain;
        }
    }
    float scale = size / 512.0f;
    Mask orbits(size, size);
    for (int i = 0; i < 5; ++i) {
        float r = (120.0f + 42.0f * i) * scale;
        std::vector<Point> arc;
        float from = -2.6f + 0.25f * i, to = -0.3f - 0.12f * i;
        for (int k = 0; k <= 90; ++k) {
            float a = from + (to - from) * k / 90.0f;
            arc.push_back({half + std::cos(a) * r, half * 0.8f + std::sin(a) * r * 0.82f});
        }
        MaskPolyline(orbits, arc, 1.4f * scale, 0.3f, 0.3f);
    }
    Apply(canvas, orbits, {0.45f, 0.65f, 0.9f}, Blend::Over, 0.35f);
    Mask bird(size, size);
    MaskPolygon(bird, BirdOutline(half, half * 0.62f, 150.0f * scale));
    Mask birdGlow = bird;
    Blur(birdGlow, 10.0f * scale);
    Apply(canvas, birdGlow, kAmber, Blend::Add, 0.5f);
    Apply(canvas, bird, {1.0f, 0.85f, 0.6f}, Blend::Over);
    Text(canvas, Face::SerifBold, 118.0f * scale, "Ostrel", half, 352.0f * scale,
         {0.97f, 0.95f, 0.9f});
    Rule(canvas, half - 110.0f * scale, half + 110.0f * scale, 380.0f * scale, 1.6f * scale,
         kAmber);
    Text(canvas, Face::Sans, 22.0f * scale, "loading", half, 414.0f * scale, {0.75f, 0.82f, 0.95f},
         9.0f * scale);
    return canvas;
}

// The closing logo on white: a round mark of three wing strokes above "Brevane" and "Inc.".
// Everything stays between 20 % and 75 % of the width: the side strips cover the rest.
Canvas PaintLogo(int size) {
    Canvas canvas(size, size, kWhite);
    float scale = size / 512.0f;
    float cx = size * 0.475f, cy = 190.0f * scale;
    Mask ring(size, size);
    MaskDisc(ring, cx, cy, 86.0f * scale, 1.2f);
    Mask inner(size, size);
    MaskDisc(inner, cx, cy, 80.0f * scale, 1.2f);
    for (size_t i = 0; i < ring.value.size(); ++i) {
        ring.value[i] = std::max(0.0f, ring.value[i] - inner.value[i]);
    }
    Apply(canvas, ring, kInk, Blend::Over);
    const Color wings[3] = {kTeal, {0.2f, 0.35f, 0.75f}, {0.45f, 0.25f, 0.65f}};
    for (int i = 0; i < 3; ++i) {
        Mask wing(size, size);
        float lift = (i - 1) * 26.0f * scale;
        MaskStroke(wing, {cx - 58.0f * scale, cy + 30.0f * scale + lift},
                   {cx - 20.0f * scale, cy - 40.0f * scale + lift},
                   {cx + 25.0f * scale, cy - 30.0f * scale + lift},
                   {cx + 60.0f * scale, cy - 52.0f * scale + lift}, 15.0f * scale, 0.8f, 1.0f);
        Apply(canvas, wing, wings[i], Blend::Over);
    }
    Text(canvas, Face::SerifBold, 56.0f * scale, "Brevane", cx, 352.0f * scale, kInk);
    Rule(canvas, cx - 60.0f * scale, cx + 60.0f * scale, 377.0f * scale, 2.0f * scale, kTeal);
    Text(canvas, Face::Sans, 26.0f * scale, "Inc.", cx, 414.0f * scale, kInk, 8.0f * scale);
    return canvas;
}

namespace {

// One closing panel: a landscape half of a strip picture (top when `top`), its words kept
// towards the outer side, away from the logo the strip overlaps.
void Panel(Canvas& canvas, bool top, float centreX, const std::string& big,
           const std::string& small, Color accent) {
    float scale = canvas.width / 512.0f;
    float y0 = top ? 0.0f : canvas.height * 0.5f;
    float middle = y0 + canvas.height * 0.25f;
    bool twoLines = !small.empty();
    float bigSize = (big.size() > 8 ? 50.0f : 76.0f) * scale;
    float baseline = middle + (twoLines ? -4.0f : 26.0f) * scale;
    Text(canvas, Face::SerifBold, bigSize, big, centreX, baseline, kInk);
    Rule(canvas, centreX - 40.0f * scale, centreX + 40.0f * scale, baseline + 22.0f * scale,
         2.0f * scale, accent);
    if (twoLines) {
        Text(canvas, Face::Sans, 30.0f * scale, small, centreX, baseline + 64.0f * scale, kInk,
             3.0f * scale);
    }
    Mask dot(canvas.width, canvas.height);
    MaskDisc(dot, centreX, y0 + 36.0f * scale, 6.0f * scale, 1.0f);
    Apply(canvas, dot, accent, Blend::Over);
}

} // namespace

// Left strip: "thanks for watching" on top (shown second), "Ostrel" below (shown first).
Canvas PaintLeft(int size) {
    Canvas canvas(size, size, kWhite);
    Panel(canvas, true, size * 0.4f, "thanks for", "watching", kAmber);
    Panel(canvas, false, size * 0.4f, "Ostrel", "", kTeal);
    return canvas;
}

// Right strip: "2026" on top (shown first), the closing line below (shown second).
Canvas PaintRight(int size) {
    Canvas canvas(size, size, kWhite);
    Panel(canvas, true, size * 0.62f, "2026", "", kAmber);
    Panel(canvas, false, size * 0.62f, "real time", "code, sound, light", kTeal);
    return canvas;
}
