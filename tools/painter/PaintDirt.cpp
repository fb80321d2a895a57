// Film dirt on black (drawn additively, so black is transparent) and the flare sprite.
#include "Paintings.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr float kPi = 3.14159265f;

const Color kDust{0.95f, 0.92f, 0.85f};

float SmoothStep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Calls draw(dx, dy) once for the element itself and once for every copy that a tiling
// texture needs where the element crosses an edge.
void Wrapped(bool wrap, int size, float x, float y, float reach,
             const std::function<void(float, float)>& draw) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            if (ox == 0 && oy == 0) {
                draw(0, 0);
                continue;
            }
            if (!wrap) {
                continue;
            }
            float cx = x + ox * size, cy = y + oy * size;
            if (cx + reach >= 0 && cx - reach < size && cy + reach >= 0 && cy - reach < size) {
                draw(static_cast<float>(ox * size), static_cast<float>(oy * size));
            }
        }
    }
}

// A dust speck: a disc with a few smaller lumps stuck to it.
void Speck(Mask& mask, Dice& dice, float x, float y, float radius, bool wrap) {
    int lumps = dice.Below(4);
    float offsets[8];
    for (int i = 0; i < lumps; ++i) {
        offsets[2 * i] = dice.Range(-1.0f, 1.0f) * radius;
        offsets[2 * i + 1] = dice.Range(-1.0f, 1.0f) * radius;
    }
    float softness = dice.Range(0.8f, 1.6f);
    Wrapped(wrap, mask.width, x, y, radius * 3, [&](float dx, float dy) {
        MaskDisc(mask, x + dx, y + dy, radius, softness);
        for (int i = 0; i < lumps; ++i) {
            MaskDisc(mask, x + dx + offsets[2 * i], y + dy + offsets[2 * i + 1], radius * 0.6f,
                     softness);
        }
    });
}

// A hair: a thin line wandering with a slowly turning direction; `curl` makes it loop.
void Hair(Mask& mask, Dice& dice, float x, float y, float length, float width, float curl,
          bool wrap) {
    std::vector<Point> points;
    float angle = dice.Range(0.0f, 2.0f * kPi);
    float turn = dice.Range(-curl, curl);
    int steps = std::max(8, static_cast<int>(length / 3.0f));
    Point p{x, y};
    for (int i = 0; i <= steps; ++i) {
        points.push_back(p);
        turn += dice.Range(-0.5f, 0.5f) * curl * 0.5f;
        turn = std::clamp(turn, -curl, curl);
        angle += turn;
        p.x += std::cos(angle) * length / steps;
        p.y += std::sin(angle) * length / steps;
    }
    Wrapped(wrap, mask.width, x, y, length + width, [&](float dx, float dy) {
        std::vector<Point> moved = points;
        for (Point& q : moved) {
            q.x += dx;
            q.y += dy;
        }
        MaskPolyline(mask, moved, width, 0.2f, 0.35f);
    });
}

// A scratch along the film: nearly vertical, broken into dashes.
void Scratch(Mask& mask, Dice& dice, float x, float y0, float y1, float width, bool wrap) {
    float slant = dice.Range(-0.04f, 0.04f);
    float y = y0;
    while (y < y1) {
        float dash = dice.Range(6.0f, 60.0f);
        float gap = dice.Range(1.0f, 14.0f);
        float a = y, b = std::min(y1, y + dash);
        float wa = width * dice.Range(0.5f, 1.0f), wb = width * dice.Range(0.5f, 1.0f);
        float xa = x + (a - y0) * slant + dice.Range(-0.3f, 0.3f);
        float xb = x + (b - y0) * slant + dice.Range(-0.3f, 0.3f);
        Wrapped(wrap, mask.width, xa, a, std::fabs(xb - xa) + (b - a) + width,
                [&](float dx, float dy) {
                    MaskSegment(mask, xa + dx, a + dy, xb + dx, b + dy, wa, wb);
                });
        y = b + gap;
    }
}

// An irregular soft stain of radius r: noise decides its ragged outline.
void Blotch(Mask& mask, float cx, float cy, float r, uint32_t seed, bool wrap, float hollow) {
    int size = mask.width;
    Wrapped(wrap, size, cx, cy, r * 1.3f, [&](float dx, float dy) {
        int x0 = std::max(0, static_cast<int>(cx + dx - r * 1.3f));
        int x1 = std::min(size - 1, static_cast<int>(cx + dx + r * 1.3f));
        int y0 = std::max(0, static_cast<int>(cy + dy - r * 1.3f));
        int y1 = std::min(mask.height - 1, static_cast<int>(cy + dy + r * 1.3f));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float u = (x + 0.5f - cx - dx) / r, v = (y + 0.5f - cy - dy) / r;
                float d = std::sqrt(u * u + v * v);
                float n = TileFbm(u * 0.25f + 0.5f, v * 0.25f + 0.5f, 4, 4, seed);
                float shape = (1.0f - d) + (n - 0.5f) * 1.1f;
                float body = SmoothStep(0.0f, 0.08f, shape);
                // Dried stains are darker inside than at their rim.
                float rim = 1.0f - hollow * SmoothStep(0.08f, 0.35f, shape);
                float& m = mask.At(x, y);
                m = std::max(m, body * rim);
            }
        }
    });
}

// Darkens towards the border: 1 inside `inner`, 0 from `outer` (fractions of the half side).
void Vignette(Canvas& canvas, float inner, float outer) {
    float half = canvas.width * 0.5f;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            float k = 1.0f - SmoothStep(inner, outer, d);
            float* p = canvas.At(x, y);
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
    }
}

// Specks, hairs and scratches scattered over a mask, in amounts for a picture of `size`.
struct DirtAmounts {
    int specks;
    float speckMin, speckMax;
    int hairs;
    int scratches;
};

void ScatterDirt(Canvas& canvas, Dice& dice, const DirtAmounts& amount, bool wrap, float margin) {
    int size = canvas.width;
    float scale = size / 256.0f;
    auto spot = [&]() { return dice.Range(margin, size - margin); };
    for (int i = 0; i < amount.specks; ++i) {
        Mask mask(size, size);
        float r = dice.Range(amount.speckMin, amount.speckMax) * scale;
        float x = spot(), y = spot();
        Speck(mask, dice, x, y, r, wrap);
        float shade = dice.Range(0.45f, 1.0f);
        Apply(canvas, mask, Scale(kDust, shade), Blend::Add);
    }
    for (int i = 0; i < amount.hairs; ++i) {
        Mask mask(size, size);
        Hair(mask, dice, spot(), spot(), dice.Range(25.0f, 90.0f) * scale,
             dice.Range(0.7f, 1.5f) * scale, dice.Range(0.02f, 0.25f), wrap);
        Apply(canvas, mask, Scale(kDust, dice.Range(0.5f, 0.9f)), Blend::Add);
    }
    for (int i = 0; i < amount.scratches; ++i) {
        Mask mask(size, size);
        float y0 = dice.Range(0.0f, size * 0.5f);
        Scratch(mask, dice, spot(), wrap ? 0.0f : y0,
                wrap ? static_cast<float>(size) : y0 + dice.Range(0.3f, 0.5f) * size,
                dice.Range(0.6f, 1.3f) * scale, wrap);
        Apply(canvas, mask, Scale(kDust, dice.Range(0.35f, 0.7f)), Blend::Add);
    }
}

} // namespace

// A handful of specks and a hair: what one frame of dust looks like.
Canvas PaintDirt(int size) {
    Canvas canvas(size, size);
    Dice dice(101);
    ScatterDirt(canvas, dice, {34, 0.6f, 2.6f, 3, 2}, false, size * 0.08f);
    Blur(canvas, 0.6f);
    Vignette(canvas, 0.7f, 0.98f);
    return canvas;
}

// The beat flash: denser dust, a couple of stains and a curled hair.
Canvas PaintDirt2(int size) {
    Canvas canvas(size, size);
    Dice dice(202);
    for (int i = 0; i < 3; ++i) {
        Mask mask(size, size);
        Blotch(mask, dice.Range(0.3f, 0.7f) * size, dice.Range(0.3f, 0.7f) * size,
               dice.Range(0.06f, 0.12f) * size, 40 + i, false, 0.5f);
        Blur(mask, 1.0f);
        Apply(canvas, mask, Scale(kDust, dice.Range(0.35f, 0.6f)), Blend::Add);
    }
    ScatterDirt(canvas, dice, {70, 0.5f, 3.2f, 5, 3}, false, size * 0.06f);
    Mask curl(size, size);
    Hair(curl, dice, size * 0.55f, size * 0.4f, size * 0.45f, size / 200.0f, 0.35f, false);
    Apply(canvas, curl, Scale(kDust, 0.85f), Blend::Add);
    Blur(canvas, 0.6f);
    Vignette(canvas, 0.65f, 0.97f);
    return canvas;
}

// Old emulsion: amber and teal mottling, grain, scratches running the whole length. It tiles,
// because the tube repeats it many times round and along.
Canvas PaintDirt3(int size) {
    Canvas canvas(size, size);
    const Color amber{0.55f, 0.33f, 0.12f}, teal{0.08f, 0.3f, 0.32f}, smoke{0.2f, 0.19f, 0.2f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float cloud = TileFbm(u, v, 4, 5, 301);
            float hue = TileFbm(u, v, 3, 3, 302);
            float grain = HashUnit(static_cast<uint32_t>(y * size + x) * 7 + 303);
            Color c = Mix(teal, amber, SmoothStep(0.35f, 0.65f, hue));
            float light = 0.25f + 1.1f * SmoothStep(0.3f, 0.8f, cloud);
            c = Scale(c, light);
            c = Mix(c, smoke, 0.25f);
            float* p = canvas.At(x, y);
            p[0] = c.r + 0.06f * grain;
            p[1] = c.g + 0.06f * grain;
            p[2] = c.b + 0.06f * grain;
        }
    }
    // Cells of the drying emulsion: thin bright veins where two noise fields meet.
    Mask veins(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float n = TileFbm((x + 0.5f) / size, (y + 0.5f) / size, 8, 3, 304);
            veins.At(x, y) = 1.0f - SmoothStep(0.0f, 0.025f, std::fabs(n - 0.5f));
        }
    }
    Apply(canvas, veins, {0.5f, 0.42f, 0.3f}, Blend::Add, 0.45f);
    Dice dice(305);
    ScatterDirt(canvas, dice, {120, 0.5f, 2.2f, 10, 12}, true, 0.0f);
    Blur(canvas, 0.5f, true);
    return canvas;
}

// Stains in colour: dried drops and smears in rust, ochre, violet and green, with rims; tiles.
Canvas PaintDirt4(int size) {
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float n = TileFbm(u, v, 2, 4, 401);
            float* p = canvas.At(x, y);
            p[0] = 0.05f + 0.12f * n;
            p[1] = 0.04f + 0.07f * n;
            p[2] = 0.06f + 0.1f * n;
        }
    }
    const Color inks[6] = {{0.85f, 0.32f, 0.12f}, {0.9f, 0.7f, 0.2f}, {0.55f, 0.3f, 0.8f},
                           {0.25f, 0.7f, 0.45f},  {0.2f, 0.5f, 0.9f}, {0.9f, 0.4f, 0.55f}};
    Dice dice(402);
    for (int i = 0; i < 26; ++i) {
        Mask mask(size, size);
        float r = dice.Range(0.04f, 0.16f) * size;
        // The corner stain is where the ribbon samples the picture.
        float x = i == 0 ? 0.0f : dice.Range(0.0f, 1.0f) * size;
        float y = i == 0 ? 0.0f : dice.Range(0.0f, 1.0f) * size;
        Blotch(mask, x, y, i == 0 ? size * 0.22f : r, 410 + i, true, 0.6f);
        Blur(mask, 1.2f, true);
        Apply(canvas, mask, Scale(inks[i % 6], dice.Range(0.45f, 0.85f)), Blend::Add);
    }
    ScatterDirt(canvas, dice, {90, 0.5f, 2.5f, 6, 4}, true, 0.0f);
    Blur(canvas, 0.5f, true);
    return canvas;
}

// A veil of haze with hairs caught in it, round so that it can turn without showing corners.
Canvas PaintDirt5(int size) {
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float haze = TileFbm(u, v, 3, 6, 501);
            float streak = TileFbm(u * 0.25f, v, 6, 3, 502);
            float k = SmoothStep(0.35f, 0.85f, haze) * 0.55f + 0.12f * streak;
            float* p = canvas.At(x, y);
            p[0] = k * 0.62f;
            p[1] = k * 0.7f;
            p[2] = k * 0.85f;
        }
    }
    Dice dice(503);
    ScatterDirt(canvas, dice, {60, 0.5f, 2.0f, 9, 3}, false, size * 0.1f);
    Blur(canvas, 0.7f);
    Vignette(canvas, 0.35f, 0.95f);
    return canvas;
}

// A soft round glow with a white core, a warm halo and faint rays, black at the border.
Canvas PaintFlare(int size) {
    Canvas canvas(size, size);
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            float d = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx);
            float core = std::exp(-d * d / 0.004f);
            float glow = std::exp(-d * d / 0.05f);
            float halo = std::exp(-d / 0.22f) * 0.55f;
            float rays = std::pow(std::fabs(std::cos(2.0f * angle)), 60.0f) * 0.6f +
                         std::pow(std::fabs(std::cos(4.0f * angle + 0.39f)), 120.0f) * 0.25f;
            rays *= std::exp(-d / 0.35f);
            float ring = 0.08f * std::exp(-std::pow((d - 0.62f) / 0.03f, 2.0f));
            float fade = 1.0f - SmoothStep(0.75f, 1.0f, d);
            float white = core + glow * 0.6f;
            float* p = canvas.At(x, y);
            p[0] = (white + halo * 1.0f + rays + ring * 0.6f) * fade;
            p[1] = (white + halo * 0.75f + rays * 0.9f + ring * 0.9f) * fade;
            p[2] = (white + halo * 0.5f + rays * 0.85f + ring * 1.2f) * fade;
        }
    }
    return canvas;
}
