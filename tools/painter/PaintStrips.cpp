// The tiled pictures: the presentation shows the left or the right half at a time, cut into
// two columns and four rows, so each half is a picture of its own, twice as tall as wide.
// They are drawn additively beside the scenes: dark is see-through.
#include "FontText.h"
#include "Paintings.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints square canvases that each hold two separate pictures side by side. The public functions
// at the end pass two painters to PaintHalves, which makes one canvas and gives each painter a
// Half: a reference to the shared canvas with the offset, extent and scale of its side. A painter
// first assigns a background to its pixels, then draws shapes into masks as large as the canvas
// and applies them in a colour, so the order of the Apply calls decides what covers what. Masks
// work in canvas pixels and need x0 added by hand, whereas Half::At adds it itself.
constexpr float kPi = 3.14159265f;

// Eases from 0 at a to 1 at b with zero slope at both ends; x outside is clamped. a and b must
// differ, as their difference is the divisor. Halfway, t = 0.5 gives 0.25 * 2 = 0.5.
float SmoothStep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Colour of a vertical gradient through stops at positions 0..1.
Color Gradient(const float* stops, const Color* colors, int count, float t) {
    if (t <= stops[0]) {
        return colors[0];
    }
    // Stops must ascend strictly: the first one not below t ends the interval, and the gap to its
    // predecessor is the divisor. With stops 0.3 and 0.62, t = 0.46 gives 0.16 / 0.32, an even
    // mix.
    for (int i = 1; i < count; ++i) {
        if (t <= stops[i]) {
            return Mix(colors[i - 1], colors[i], (t - stops[i - 1]) / (stops[i] - stops[i - 1]));
        }
    }
    return colors[count - 1];
}

// A half of the canvas: x0 is 0 or size / 2; w the half's width, h its height.
struct Half {
    // Not owned. Copying a Half still paints on the same canvas, which must outlive it.
    Canvas& canvas;
    int x0, w, h;
    float s; // pixels per unit of a 256 x 512 half
    // x counts from the left edge of the half and is not checked here: x = w in the left half is
    // already the first column of the right one.
    float* At(int x, int y) { return canvas.At(x0 + x, y); }
};

// maxY is in pixels. Each star draws x, y, radius and halo chance in that order, so adding or
// moving a draw rearranges the stars after it.
void Stars(Half& half, uint32_t seed, int count, float maxY) {
    Dice dice(seed);
    Mask mask(half.canvas.width, half.canvas.height);
    for (int i = 0; i < count; ++i) {
        float x = half.x0 + dice.Range(4.0f, half.w - 4.0f);
        float y = dice.Range(2.0f, maxY);
        float r = dice.Range(0.4f, 1.3f) * half.s;
        MaskDisc(mask, x, y, r, 1.0f);
        if (dice.Unit() < 0.08f) {
            MaskGlow(mask, x, y, 4.0f * half.s, 0.35f);
        }
    }
    // Added light keeps the sky beneath, so the background has to be painted before the stars.
    Apply(half.canvas, mask, {0.9f, 0.92f, 1.0f}, Blend::Add, 0.8f);
}

// A ridge of mountains: the outline follows octaves of noise around `base`.
void Ridge(Half& half, float base, float height, uint32_t seed, Color color) {
    Mask mask(half.canvas.width, half.canvas.height);
    std::vector<float> xy;
    // The outline starts and ends at the bottom corners, so the polygon fills everything from the
    // ridge line down to the lower edge.
    xy.push_back(static_cast<float>(half.x0));
    xy.push_back(static_cast<float>(half.h));
    for (int x = 0; x <= half.w; x += 2) {
        float u = static_cast<float>(x) / half.w;
        float n = TileFbm(u * 0.5f, 0.3f, 4, 4, seed);
        xy.push_back(static_cast<float>(half.x0 + x));
        // y grows downwards, so higher noise lifts the ridge: n = 0.3 lies exactly on base, n =
        // 0.8 rises by one full height, and less than 0.3 dips below base.
        xy.push_back(base - height * (n - 0.3f) * 2.0f);
    }
    xy.push_back(static_cast<float>(half.x0 + half.w));
    xy.push_back(static_cast<float>(half.h));
    MaskPolygon(mask, xy);
    Apply(half.canvas, mask, color, Blend::Over);
}

// p1, left: a sunset over water, the sun cut by bands, its reflection trembling below.
void Sunset(Half half) {
    float horizon = 318.0f * half.s;
    const float stops[5] = {0.0f, 0.3f, 0.62f, 0.85f, 1.0f};
    const Color sky[5] = {{0.03f, 0.01f, 0.1f},
                          {0.16f, 0.03f, 0.26f},
                          {0.55f, 0.08f, 0.35f},
                          {0.95f, 0.35f, 0.22f},
                          {1.0f, 0.62f, 0.3f}};
    for (int y = 0; y < half.h; ++y) {
        for (int x = 0; x < half.w; ++x) {
            float* p = half.At(x, y);
            Color c;
            if (y < horizon) {
                c = Gradient(stops, sky, 5, y / horizon);
            } else {
                float t = (y - horizon) / (half.h - horizon);
                // The square root speeds up the change near the horizon: a quarter of the way down
                // the mix is already half done. t cannot be negative here because y has reached
                // the horizon.
                c = Mix({0.2f, 0.05f, 0.22f}, {0.02f, 0.01f, 0.06f}, std::sqrt(t));
            }
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    // The limit is about 143 units, roughly where the top of the sun begins (222 - 80 = 142).
    Stars(half, 11, 60, horizon * 0.45f);
    float cx = half.x0 + half.w * 0.5f, cy = 222.0f * half.s, r = 80.0f * half.s;
    Mask sun(half.canvas.width, half.canvas.height);
    MaskDisc(sun, cx, cy, r, 1.2f);
    for (int y = 0; y < half.h; ++y) {
        // Measured in radii from the centre: 0 at the middle of the sun, 1 at its lower rim.
        float band = (y - cy) / r; // the lower half of the sun is cut by widening gaps
        if (band <= 0.1f) {
            continue;
        }
        float period = 0.17f;
        float phase = std::fmod(band, period) / period;
        // The cut share of each period grows with depth, from about 0.15 just below the centre to
        // 0.55 at the rim. At band 0.35 the phase is about 0.06, under a gap of 0.26, so the row
        // is cleared; at band 0.5 the phase is 0.94 and the row stays.
        float gap = 0.1f + 0.45f * band;
        if (phase < gap) {
            // Clearing the full canvas width is fine because this mask holds nothing but the sun.
            for (int x = 0; x < half.canvas.width; ++x) {
                sun.At(x, y) = 0.0f;
            }
        }
    }
    // Blurring a copy keeps the sharp edges of the sun for the disc painted below. The glow goes
    // on first so that the disc covers its middle.
    Mask glow = sun;
    Blur(glow, 22.0f * half.s);
    Apply(half.canvas, glow, {1.0f, 0.5f, 0.3f}, Blend::Add, 0.6f);
    for (int y = 0; y < half.h; ++y) {
        float t = std::clamp((y - (cy - r)) / (2.0f * r), 0.0f, 1.0f);
        // The colour changes with each row, while Apply takes one colour for a whole mask, so the
        // disc is blended by hand with the mask as its opacity.
        Color c = Mix({1.0f, 0.92f, 0.45f}, {1.0f, 0.3f, 0.45f}, t);
        for (int x = half.x0; x < half.x0 + half.w; ++x) {
            float a = sun.At(x, y);
            float* p = half.canvas.At(x, y);
            p[0] += (c.r - p[0]) * a;
            p[1] += (c.g - p[1]) * a;
            p[2] += (c.b - p[2]) * a;
        }
    }
    // The farther ridge goes first so that the lower, darker one covers its foot. Both fill down
    // to the bottom edge, so the reflection has to come after them.
    Ridge(half, horizon - 28.0f * half.s, 26.0f * half.s, 12, {0.28f, 0.07f, 0.3f});
    Ridge(half, horizon - 6.0f * half.s, 14.0f * half.s, 13, {0.1f, 0.02f, 0.12f});
    // Reflection: broken horizontal strokes under the sun, narrowing with distance.
    Dice dice(14);
    Mask shimmer(half.canvas.width, half.canvas.height);
    for (float y = horizon + 4.0f * half.s; y < half.h; y += dice.Range(4.0f, 9.0f) * half.s) {
        float t = (y - horizon) / (half.h - horizon);
        // Shrinks from 80 units at the horizon towards 32 at the bottom.
        float spread = r * (1.0f - 0.6f * t);
        int pieces = 1 + dice.Below(3);
        for (int k = 0; k < pieces; ++k) {
            float c = cx + dice.Range(-0.5f, 0.5f) * spread;
            // This is half the stroke's length. The farthest reach from the centre is 1.2 *
            // spread, at most 96 units, which stays inside the half's 128.
            float len = dice.Range(0.2f, 0.7f) * spread;
            float w = (1.0f + 2.0f * t) * half.s;
            MaskSegment(shimmer, c - len, y, c + len, y, w, w);
        }
    }
    Apply(half.canvas, shimmer, {1.0f, 0.55f, 0.35f}, Blend::Add, 0.75f);
}

// p1, right: a column of Bauhaus shapes on charcoal.
void Bauhaus(Half half) {
    for (int y = 0; y < half.h; ++y) {
        for (int x = 0; x < half.w; ++x) {
            // The row factor 977 gives each pixel its own hash input as long as the half is no
            // wider than that. One value serves all three channels, so the grain changes
            // brightness rather than hue.
            float grain = HashUnit(static_cast<uint32_t>(y * 977 + x) + 9) * 0.03f;
            float* p = half.At(x, y);
            p[0] = 0.07f + grain;
            p[1] = 0.07f + grain;
            p[2] = 0.08f + grain;
        }
    }
    const Color red{0.88f, 0.22f, 0.16f}, yellow{0.98f, 0.78f, 0.2f}, blue{0.15f, 0.35f, 0.8f},
        cream{0.95f, 0.9f, 0.8f};
    float s = half.s, x0 = static_cast<float>(half.x0);
    int W = half.canvas.width, H = half.canvas.height;
    // Gives every shape a fresh mask so that it can have its own colour and opacity. Shapes are
    // applied at once, so later calls cover earlier ones.
    auto shape = [&](auto build, Color c, float opacity = 1.0f) {
        Mask m(W, H);
        build(m);
        Apply(half.canvas, m, c, Blend::Over, opacity);
    };
    // A thin spine through the whole column.
    shape([&](Mask& m) { MaskSegment(m, x0 + 70 * s, 0, x0 + 70 * s, half.h, 2 * s, 2 * s); },
          cream, 0.7f);
    shape([&](Mask& m) { MaskDisc(m, x0 + 140 * s, 78 * s, 56 * s); }, red);
    // Overlaps the red disc, which shows through slightly at 0.9 opacity.
    shape([&](Mask& m) { MaskDisc(m, x0 + 88 * s, 116 * s, 26 * s); }, blue, 0.9f);
    shape(
        [&](Mask& m) {
            std::vector<float> xy;
            for (int i = 0; i <= 40; ++i) {
                // From pi to 2 pi the sine is negative, which is upwards here: the arc runs from
                // (44, 232) over (128, 148) to (212, 232), and the closing edge makes the flat
                // base.
                float a = kPi + kPi * i / 40.0f;
                xy.push_back(x0 + 128 * s + std::cos(a) * 84 * s);
                xy.push_back(232 * s + std::sin(a) * 84 * s);
            }
            MaskPolygon(m, xy);
        },
        yellow);
    shape(
        [&](Mask& m) {
            MaskSegment(m, x0 + 30 * s, 244 * s, x0 + 226 * s, 244 * s, 10 * s, 10 * s);
        },
        cream);
    shape(
        [&](Mask& m) {
            MaskPolygon(m, {x0 + 40 * s, 380 * s, x0 + 200 * s, 380 * s, x0 + 120 * s, 268 * s});
        },
        blue);
    shape([&](Mask& m) { MaskDisc(m, x0 + 168 * s, 312 * s, 14 * s); }, red);
    for (int i = 0; i < 3; ++i) {
        float y = (402 + i * 16) * s;
        // Three bars with a common left edge, 150, 110 and 70 units long.
        float len = (150 - i * 40) * s;
        shape([&](Mask& m) { MaskSegment(m, x0 + 40 * s, y, x0 + 40 * s + len, y, 7 * s, 7 * s); },
              i == 1 ? red : cream);
    }
    shape(
        [&](Mask& m) {
            // The centre of the circle comes first. Without it the polygon would be just the
            // sliver between arc and chord instead of a quarter disc.
            std::vector<float> xy{x0 + 226 * s, 500 * s};
            for (int i = 0; i <= 30; ++i) {
                float a = kPi + 0.5f * kPi * i / 30.0f;
                xy.push_back(x0 + 226 * s + std::cos(a) * 64 * s);
                xy.push_back(500 * s + std::sin(a) * 64 * s);
            }
            MaskPolygon(m, xy);
        },
        yellow);
    for (int i = 0; i < 4; ++i) {
        shape([&](Mask& m) { MaskDisc(m, x0 + (40 + i * 26) * s, 484 * s, 8 * s); },
              i % 2 ? blue : cream);
    }
}

// p2, left: aurora curtains over a dark ridge.
void Aurora(Half half) {
    for (int y = 0; y < half.h; ++y) {
        float t = static_cast<float>(y) / half.h;
        Color c = Mix({0.01f, 0.01f, 0.05f}, {0.02f, 0.07f, 0.11f}, t);
        for (int x = 0; x < half.w; ++x) {
            float* p = half.At(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    Stars(half, 21, 110, half.h * 0.9f);
    struct Curtain {
        // Units of the 256 x 512 half, except phase, which is in radians. base is the mean height
        // of the hem, and the curtain rises from there by height.
        float base, height, sway, phase;
    };
    const Curtain curtains[3] = {{170, 150, 55, 0.0f}, {310, 170, 45, 1.7f}, {430, 120, 60, 3.1f}};
    for (const Curtain& c : curtains) {
        for (int y = 0; y < half.h; ++y) {
            float ys = y / half.s;
            // Skips rows the curtain cannot reach. The hem hangs at most 16 + 7 = 23 units below
            // base and its soft tail adds a tenth of the height, 17 for the tallest curtain, which
            // makes 40. Larger waves or heights need a larger margin.
            if (ys < c.base - c.height - 10.0f || ys > c.base + 40.0f) {
                continue;
            }
            // The middle depends on the row, so the curtain snakes sideways along its height.
            float centre = 128 + c.sway * std::sin(ys * 0.013f + c.phase) +
                           18 * std::sin(ys * 0.041f + c.phase * 2.0f);
            for (int x = 0; x < half.w; ++x) {
                float xs = x / half.s;
                // The lower hem of the curtain folds: it waves across the strip.
                float hem = c.base + 16.0f * std::sin(xs * 0.028f + c.phase * 3.0f) +
                            7.0f * std::sin(xs * 0.071f + c.phase);
                float up = (hem - ys) / c.height; // 0 at the hem, 1 at the top
                if (up < -0.1f || up > 1.0f) {
                    continue;
                }
                // Both branches give 1 at the hem, so they join without a step. Below it the light
                // has dropped to exp(-5) at the -0.1 cut-off; above it SmoothStep brings it to
                // zero at up = 1. Neither cut-off leaves a visible edge.
                float edge = up < 0 ? std::exp(-up * up / 0.002f)
                                    : std::exp(-up * 2.2f) * (1.0f - SmoothStep(0.45f, 1.0f, up));
                Color tint =
                    Mix({0.25f, 1.0f, 0.55f}, {0.6f, 0.25f, 0.85f}, SmoothStep(0.2f, 0.9f, up));
                float across = (xs - centre) / 70.0f;
                float body = std::exp(-across * across * 2.0f);
                // The second noise coordinate is fixed, so the brightness varies only across the
                // strip and the rays stand upright. The phase shifts the seed to give each curtain
                // its own rays.
                float rays = 0.5f + 0.5f * TileNoise(xs / 256.0f, 0.0f, 48,
                                                     22 + static_cast<uint32_t>(c.phase * 10));
                // Squaring sharpens the rays, and the constant 0.35 keeps some light between them.
                float k = body * edge * (0.35f + 0.9f * rays * rays);
                float* p = half.At(x, y);
                // Adding lets overlapping curtains brighten each other and leaves the stars
                // visible through them.
                p[0] += tint.r * k * 0.8f;
                p[1] += tint.g * k * 0.8f;
                p[2] += tint.b * k * 0.8f;
            }
        }
    }
    Ridge(half, 470.0f * half.s, 30.0f * half.s, 23, {0.0f, 0.01f, 0.02f});
}

// p2, right: a tower at night with lit windows and a beacon, lower blocks beside it.
void Tower(Half half) {
    for (int y = 0; y < half.h; ++y) {
        float t = static_cast<float>(y) / half.h;
        // Squaring t holds the dark upper colour longer: halfway down only a quarter of the lower
        // colour is mixed in.
        Color c = Mix({0.02f, 0.02f, 0.07f}, {0.12f, 0.06f, 0.16f}, t * t);
        for (int x = 0; x < half.w; ++x) {
            float* p = half.At(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    Stars(half, 31, 40, half.h * 0.5f);
    float s = half.s, x0 = static_cast<float>(half.x0);
    int W = half.canvas.width, H = half.canvas.height;
    // The moon, a crescent.
    Mask moon(W, H), bite(W, H);
    MaskDisc(moon, x0 + 60 * s, 60 * s, 22 * s);
    MaskDisc(bite, x0 + 70 * s, 54 * s, 20 * s);
    for (size_t i = 0; i < moon.value.size(); ++i) {
        // The second disc sits up and to the right, leaving a crescent at the lower left. It also
        // reaches beyond the moon, where the difference would be negative without the clamp.
        moon.value[i] = std::max(0.0f, moon.value[i] - bite.value[i]);
    }
    Apply(half.canvas, moon, {0.95f, 0.92f, 0.8f}, Blend::Over);
    struct Block {
        float left, right, top;
        int seed;
    };
    // Painted in this order, back to front. The third to fifth blocks form the stepped tower: each
    // is wider and starts lower than the one before, and covers its lower part, windows included.
    const Block blocks[6] = {{4, 70, 330, 1},   {180, 252, 300, 2}, {92, 164, 90, 3},
                             {84, 172, 170, 4}, {76, 180, 260, 5},  {30, 110, 420, 6}};
    // One sequence serves all blocks, so resizing a block also changes the windows of those after
    // it.
    Dice dice(32);
    for (const Block& b : blocks) {
        Mask body(W, H);
        // The factor 1.0f turns the int height into a float, since a braced list of floats does
        // not accept a narrowing int.
        MaskPolygon(body, {x0 + b.left * s, b.top * s, x0 + b.right * s, b.top * s,
                           x0 + b.right * s, half.h * 1.0f, x0 + b.left * s, half.h * 1.0f});
        Apply(half.canvas, body, {0.05f, 0.06f, 0.1f}, Blend::Over);
        Mask lit(W, H), cool(W, H);
        // Windows at fractional places with soft edges: lit panes, not pixel blocks.
        for (float y = b.top + 8; y < 505; y += 9.3f) {
            // x is the left edge of a pane 3.6 units wide, so stopping 6 units early still leaves
            // a margin at the right wall.
            for (float x = b.left + 6; x < b.right - 6; x += 7.6f) {
                float r = dice.Unit();
                // Below 0.3 the window is warm, from there to 0.42 cool, otherwise dark: 0.35
                // gives a cool one. A dark window uses one draw, a lit one three.
                if (r < 0.42f) {
                    Mask& m = r < 0.3f ? lit : cool;
                    float wx = x + dice.Range(-0.3f, 0.3f), wy = y + dice.Range(-0.3f, 0.3f);
                    MaskPolygon(m, {x0 + wx * s, wy * s, x0 + (wx + 3.6f) * s, wy * s,
                                    x0 + (wx + 3.6f) * s, (wy + 4.8f) * s, x0 + wx * s,
                                    (wy + 4.8f) * s});
                }
            }
        }
        Blur(lit, 0.6f * s);
        Blur(cool, 0.6f * s);
        Apply(half.canvas, lit, {1.0f, 0.78f, 0.4f}, Blend::Over, 0.9f);
        Apply(half.canvas, cool, {0.6f, 0.8f, 1.0f}, Blend::Over, 0.7f);
    }
    Mask mast(W, H), beacon(W, H);
    // Rises from the roof of the narrowest tower block, whose middle is (92 + 164) / 2 = 128, and
    // tapers from 3 to 1.2 units.
    MaskSegment(mast, x0 + 128 * s, 90 * s, x0 + 128 * s, 22 * s, 3 * s, 1.2f * s);
    Apply(half.canvas, mast, {0.35f, 0.35f, 0.45f}, Blend::Over);
    MaskGlow(beacon, x0 + 128 * s, 22 * s, 9 * s, 1.0f);
    MaskDisc(beacon, x0 + 128 * s, 22 * s, 2.5f * s);
    Apply(half.canvas, beacon, {1.0f, 0.2f, 0.15f}, Blend::Add);
}

// p3, left: a double helix of glowing beads with rungs.
void Helix(Half half) {
    for (int y = 0; y < half.h; ++y) {
        for (int x = 0; x < half.w; ++x) {
            float* p = half.At(x, y);
            // The grid is spaced in pixels, not units, so a larger canvas gets more cells.
            bool grid = (x % 32 == 0) || (y % 32 == 0);
            float k = grid ? 0.05f : 0.015f;
            p[0] = k * 0.6f;
            p[1] = k * 0.8f;
            p[2] = k;
        }
    }
    float s = half.s, x0 = static_cast<float>(half.x0);
    int W = half.canvas.width, H = half.canvas.height;
    const Color strand[2] = {{0.2f, 0.85f, 1.0f}, {1.0f, 0.3f, 0.75f}};
    // Halos are collected per strand through both passes and added at the end; otherwise beads
    // painted later would cover them.
    Mask glow[2] = {Mask(W, H), Mask(W, H)};
    Canvas beads(W, H);
    for (int pass = 0; pass < 2; ++pass) {
        // Back beads first, then front beads, so the nearer strand covers the farther.
        for (float y = -10; y < half.h / s + 10; y += 11) {
            // One full turn every 190 units.
            float a = y * 2.0f * kPi / 190.0f;
            for (int k = 0; k < 2; ++k) {
                float phase = a + k * kPi;
                float depth = std::cos(phase); // 1 near, -1 far
                // The first pass takes negative depths, the second the rest, so each bead is
                // painted once. The strands are half a turn apart: at a = 0 strand 0 is nearest
                // and strand 1 farthest.
                if ((depth >= 0) != (pass == 1)) {
                    continue;
                }
                float x = 128 + 78 * std::sin(phase);
                // The radius runs from 2 units at the back to 7 at the front, and the light below
                // from 0.45 to 1, which together suggest depth.
                float r = (4.5f + 2.5f * depth) * s;
                float light = 0.45f + 0.55f * (depth + 1) * 0.5f;
                Mask bead(W, H);
                MaskDisc(bead, x0 + x * s, y * s, r, 1.2f);
                Apply(half.canvas, bead, Scale(strand[k], light), Blend::Over);
                MaskGlow(glow[k], x0 + x * s, y * s, r * 2.2f, 0.5f * light);
            }
            if (pass == 0 && static_cast<int>(y) % 22 == 0) {
                Mask rung(W, H);
                float xa = 128 + 78 * std::sin(a), xb = 128 + 78 * std::sin(a + kPi);
                MaskSegment(rung, x0 + xa * s, y * s, x0 + xb * s, y * s, 1.6f * s, 1.6f * s);
                Apply(half.canvas, rung, {0.55f, 0.55f, 0.8f}, Blend::Add, 0.35f);
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        Apply(half.canvas, glow[k], strand[k], Blend::Add, 0.5f);
    }
}

// p3, right: the title in neon letters, one above the other.
void NeonTitle(Half half) {
    for (int y = 0; y < half.h; ++y) {
        for (int x = 0; x < half.w; ++x) {
            float* p = half.At(x, y);
            float k = 0.02f + 0.02f * HashUnit(static_cast<uint32_t>(y * 733 + x) + 41);
            p[0] = k;
            p[1] = k * 0.8f;
            p[2] = k * 1.3f;
        }
    }
    const char* letters[6] = {"O", "S", "T", "R", "E", "L"};
    const Color tubes[6] = {{1.0f, 0.3f, 0.6f},  {0.3f, 0.9f, 1.0f}, {1.0f, 0.75f, 0.25f},
                            {0.5f, 1.0f, 0.35f}, {0.7f, 0.4f, 1.0f}, {1.0f, 0.45f, 0.2f}};
    float s = half.s;
    float cx = half.x0 + half.w * 0.5f;
    for (int i = 0; i < 6; ++i) {
        Mask mask(half.canvas.width, half.canvas.height);
        // Baselines run from 72 to 482 units, so the sixth letter still ends above the bottom
        // edge.
        float baseline = (72.0f + i * 82.0f) * s;
        MaskTextCentred(mask, Face::SansBold, 84.0f * s, letters[i], cx, baseline);
        // Copied because the unblurred mask is needed again for the tube.
        Mask glow = mask;
        Blur(glow, 9.0f * s);
        Apply(half.canvas, glow, tubes[i], Blend::Add, 1.3f);
        // The tube: bright edge, hotter core.
        Mask core = mask;
        Blur(core, 1.5f * s);
        // Goes over the glow at less than full opacity, so some of it shines through. The white
        // core is added afterwards, or this coat would mostly hide it.
        Apply(half.canvas, mask, tubes[i], Blend::Over, 0.85f);
        Apply(half.canvas, core, {1.0f, 1.0f, 1.0f}, Blend::Add, 0.35f);
    }
}

Canvas PaintHalves(int size, void (*left)(Half), void (*right)(Half)) {
    Canvas canvas(size, size);
    // One unit is one pixel at size 512. Sizes should be even: size / 2 rounds down, and with an
    // odd size neither half reaches the last column.
    float s = size / 512.0f;
    // Masks are not clipped to a half. Whatever the left picture spills across the middle is
    // overwritten by the right one's background, but a spill from the right would stay, so this
    // order matters.
    left(Half{canvas, 0, size / 2, size, s});
    right(Half{canvas, size / 2, size / 2, size, s});
    return canvas;
}

} // namespace

Canvas PaintP1(int size) {
    return PaintHalves(size, Sunset, Bauhaus);
}
Canvas PaintP2(int size) {
    return PaintHalves(size, Aurora, Tower);
}
Canvas PaintP3(int size) {
    return PaintHalves(size, Helix, NeonTitle);
}
