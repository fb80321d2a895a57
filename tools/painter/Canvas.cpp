/*
 * Paints in software on float pixels. Shapes are first drawn into a single-channel Mask, where
 * they merge, and Apply then blends one colour through that mask onto the Canvas. Curves pass from
 * MaskStroke through MaskPolyline to MaskSegment, so all three share the same edge handling. Blurs
 * and noise can wrap around, which lets a picture tile. Colours may leave 0..1 while painting;
 * ToBytes clamps them at the end.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Turns a signed distance, negative inside the shape, into an edge ramp softness pixels wide and
// centred on the outline. With softness 2, distances -1, 0 and 1 give 1, 0.5 and 0. Softness must
// be above zero.
float Coverage(float distance, float softness) {
    return Clamp01(0.5f - distance / softness);
}

// Three box passes make a close Gaussian; edges repeat the border pixel or wrap around.
void BoxPass(std::vector<float>& data, int count, int stride, int lines, int lineStride,
             int channels, int radius, bool wrap) {
    // The second modulo is needed because % keeps the sign: with count 8, index -3 gives -3, then
    // 5. Without wrap it clamps to 0.
    auto index = [count, wrap](int i) {
        return wrap ? ((i % count) + count) % count : std::clamp(i, 0, count - 1);
    };
    // Results go back into data in place, so the sums must read from an untouched copy of the
    // line.
    std::vector<float> line(count);
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < channels; ++c) {
            float* base = data.data() + static_cast<size_t>(l) * lineStride + c;
            for (int i = 0; i < count; ++i) {
                line[i] = base[static_cast<size_t>(i) * stride];
            }
            float sum = 0.0f;
            for (int i = -radius; i <= radius; ++i) {
                sum += line[index(i)];
            }
            float scale = 1.0f / (2 * radius + 1);
            for (int i = 0; i < count; ++i) {
                base[static_cast<size_t>(i) * stride] = sum * scale;
                // Slides the window by one pixel instead of summing it again, so the cost does not
                // grow with the radius. With radius 2, moving from pixel 4 to 5 adds pixel 7 and
                // drops pixel 2.
                sum += line[index(i + radius + 1)];
                sum -= line[index(i - radius)];
            }
        }
    }
}

// Runs rows, then columns, in each of the three passes; swapping stride and lineStride is what
// turns the direction. A radius of 8.5 gives a box reaching 5 pixels each way. The box never falls
// below 1, so even radius 0 softens a little.
void BlurData(std::vector<float>& data, int w, int h, int channels, float radius, bool wrap) {
    int box = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(data, w, channels, h, w * channels, channels, box, wrap);
        BoxPass(data, h, w * channels, w, channels, channels, box, wrap);
    }
}

// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without a visible
// crease.
float Smooth(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

} // namespace

// t is not clamped, so values outside 0..1 extrapolate beyond a or b.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

Canvas::Canvas(int w, int h, Color fill)
    : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

// Mask and canvas are matched by flat index, so they must have the same size. Results are not
// clamped here, and Add can go above 1.
void Apply(Canvas& canvas, const Mask& mask, Color color, Blend blend, float opacity) {
    const float c[3] = {color.r, color.g, color.b};
    for (size_t i = 0; i < mask.value.size(); ++i) {
        float a = mask.value[i] * opacity;
        if (a <= 0.0f) {
            continue;
        }
        float* p = &canvas.rgb[i * 3];
        for (int k = 0; k < 3; ++k) {
            switch (blend) {
            case Blend::Over:
                p[k] += (c[k] - p[k]) * a;
                break;
            case Blend::Add:
                p[k] += c[k] * a;
                break;
            case Blend::Multiply:
                // Fades the factor from 1 towards the colour: colour 0.5 at half coverage
                // multiplies by 0.75, and white changes nothing.
                p[k] *= 1.0f + (c[k] - 1.0f) * a;
                break;
            }
        }
    }
}

// The box is clipped to the mask, so a disc partly or wholly outside is fine. Taking the maximum
// keeps overlapping shapes from building up where they meet.
void MaskDisc(Mask& mask, float cx, float cy, float radius, float softness) {
    int x0 = std::max(0, static_cast<int>(cx - radius - softness - 1));
    int x1 = std::min(mask.width - 1, static_cast<int>(cx + radius + softness + 1));
    int y0 = std::max(0, static_cast<int>(cy - radius - softness - 1));
    int y1 = std::min(mask.height - 1, static_cast<int>(cy + radius + softness + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
            float& m = mask.At(x, y);
            m = std::max(m, Coverage(d, softness));
        }
    }
}

// wa and wb are full widths at the two ends. Each pixel is measured to its nearest point on the
// segment, using the width interpolated there, which also rounds the ends.
void MaskSegment(Mask& mask, float ax, float ay, float bx, float by, float wa, float wb,
                 float softness) {
    float reach = std::max(wa, wb) * 0.5f + softness + 1.0f;
    int x0 = std::max(0, static_cast<int>(std::min(ax, bx) - reach));
    int x1 = std::min(mask.width - 1, static_cast<int>(std::max(ax, bx) + reach));
    int y0 = std::max(0, static_cast<int>(std::min(ay, by) - reach));
    int y1 = std::min(mask.height - 1, static_cast<int>(std::max(ay, by) + reach));
    float dx = bx - ax, dy = by - ay;
    // The floor avoids dividing by zero when both ends coincide; t is then 0 and the result is a
    // dot of width wa.
    float lengthSquared = std::max(1e-6f, dx * dx + dy * dy);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            float t = Clamp01((px * dx + py * dy) / lengthSquared);
            float r = 0.5f * (wa + (wb - wa) * t);
            float d = std::hypot(px - t * dx, py - t * dy) - r;
            // Hairlines stay visible: a line thinner than a pixel fades instead of vanishing.
            float strength = std::min(1.0f, 2.0f * r + 0.05f);
            float& m = mask.At(x, y);
            m = std::max(m, Coverage(d + (r < 0.5f ? 0.5f - r : 0.0f), softness) * strength);
        }
    }
}

// Unlike the other shapes, glows add up, capped at 1. The falloff is about 0.37 of strength at
// radius and 0.0001 at three radii, so the cut at the box edge does not show. The radius must not
// be zero.
void MaskGlow(Mask& mask, float cx, float cy, float radius, float strength) {
    float reach = radius * 3.0f;
    int x0 = std::max(0, static_cast<int>(cx - reach));
    int x1 = std::min(mask.width - 1, static_cast<int>(cx + reach));
    int y0 = std::max(0, static_cast<int>(cy - reach));
    int y1 = std::min(mask.height - 1, static_cast<int>(cy + reach));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float& m = mask.At(x, y);
            m = std::min(1.0f, m + strength * std::exp(-(dx * dx + dy * dy) / (radius * radius)));
        }
    }
}

// xy holds x and y in turn, and the last point joins the first. Fewer than three points draw
// nothing.
void MaskPolygon(Mask& mask, const std::vector<float>& xy) {
    size_t n = xy.size() / 2;
    if (n < 3) {
        return;
    }
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    int x0 = std::max(0, static_cast<int>(minX)),
        x1 = std::min(mask.width - 1, static_cast<int>(maxX));
    int y0 = std::max(0, static_cast<int>(minY)),
        y1 = std::min(mask.height - 1, static_cast<int>(maxY));
    // Even-odd rule: each edge crossed to the right of the point flips the answer, so overlapping
    // parts of an outline can form holes.
    auto inside = [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test passes only edges that span py, so a horizontal edge never reaches
            // the division by yj - yi.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
        return in;
    };
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Sixteen samples per pixel smooth the edge: 8 hits give coverage 0.5.
                    hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
                }
            }
            float& m = mask.At(x, y);
            m = std::max(m, hits / 16.0f);
        }
    }
}

Point Bezier(Point a, Point b, Point c, Point d, float t) {
    float u = 1.0f - t;
    float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

void MaskPolyline(Mask& mask, const std::vector<Point>& points, float width, float taperStart,
                  float taperEnd) {
    size_t n = points.size();
    if (n < 2) {
        return;
    }
    // Position is counted in points, not length, so uneven spacing shifts the taper. With 11
    // points and taperStart 0.4, point 2 has t = 0.2 and half the width. The 0.12 floor keeps the
    // tips from shrinking to nothing.
    auto widthAt = [&](size_t i) {
        float t = static_cast<float>(i) / (n - 1);
        float w = width;
        if (taperStart > 0) {
            w *= std::clamp(t / taperStart, 0.12f, 1.0f);
        }
        if (taperEnd > 0) {
            w *= std::clamp((1.0f - t) / taperEnd, 0.12f, 1.0f);
        }
        return w;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        MaskSegment(mask, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, widthAt(i),
                    widthAt(i + 1));
    }
}

void MaskStroke(Mask& mask, Point a, Point b, Point c, Point d, float width, float taperStart,
                float taperEnd) {
    // The control polygon is never shorter than the curve, so it gives steps of roughly 3 pixels
    // or less on average: length 90 makes 30 steps.
    float length = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) +
                   std::hypot(d.x - c.x, d.y - c.y);
    int steps = std::max(4, static_cast<int>(length / 3.0f));
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        points.push_back(Bezier(a, b, c, d, static_cast<float>(i) / steps));
    }
    // The tapers are scaled, so a value of 1 narrows 40% of the points at that end.
    MaskPolyline(mask, points, width, taperStart * 0.4f, taperEnd * 0.4f);
}

void Blur(Canvas& canvas, float radius, bool wrap) {
    BlurData(canvas.rgb, canvas.width, canvas.height, 3, radius, wrap);
}

void Blur(Mask& mask, float radius, bool wrap) {
    BlurData(mask.value, mask.width, mask.height, 1, radius, wrap);
}

// Each step is reversible in 32 bits, so different inputs never collide; 0 stays 0.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float HashUnit(uint32_t x) {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return (Hash(x) >> 8) * (1.0f / 16777216.0f);
}

// Blends random values at the four surrounding lattice corners; period must be positive.
float TileNoise(float u, float v, int period, uint32_t seed) {
    float x = u * period, y = v * period;
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto corner = [&](int cx, int cy) {
        // Wrapping makes opposite edges share corners: with period 4, corner 4 becomes 0 and -1
        // becomes 3.
        int wx = ((cx % period) + period) % period;
        int wy = ((cy % period) + period) % period;
        return HashUnit(seed * 0x9e3779b9U + static_cast<uint32_t>(wy * 4099 + wx));
    };
    float a = corner(ix, iy), b = corner(ix + 1, iy);
    float c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float TileFbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps it whole, so each octave still tiles; the changed seed gives
        // each its own pattern.
        sum += amplitude * TileNoise(u, v, period << o, seed + o * 17);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    // Brings the sum back to the range of one octave: three octaves weigh 1 + 0.5 + 0.25 = 1.75.
    // octaves must be at least 1.
    return sum / weight;
}

std::vector<uint8_t> ToBytes(const Canvas& canvas) {
    std::vector<uint8_t> bytes(canvas.rgb.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Rounds to the nearest step, so 0.5 becomes 128.
        bytes[i] = static_cast<uint8_t>(std::lround(Clamp01(canvas.rgb[i]) * 255.0f));
    }
    return bytes;
}
