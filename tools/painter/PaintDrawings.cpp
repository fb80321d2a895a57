// Line drawings in states: pale ink on dark paper (the cross-fade adds them, so dark is
// see-through). The two states of one drawing differ by a movement, so that fading from one
// to the other reads as motion. Coordinates are on a 512 grid and scaled to the size.
#include "Paintings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

const Color kPaper{0.035f, 0.03f, 0.03f};
const Color kInkPale{0.93f, 0.89f, 0.8f};

Point Add(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point Sub(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point Times(Point a, float k) {
    return {a.x * k, a.y * k};
}
Point Polar(float angle, float length) {
    return {std::cos(angle) * length, std::sin(angle) * length};
}
Point Normal(Point a, Point b) {
    Point d = Sub(b, a);
    float l = std::max(1e-6f, std::hypot(d.x, d.y));
    return {-d.y / l, d.x / l};
}
Point Rotate(Point p, Point centre, float angle) {
    Point d = Sub(p, centre);
    float c = std::cos(angle), s = std::sin(angle);
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// Smooth curve through the points (Catmull-Rom), as a dense polyline.
std::vector<Point> Spline(const std::vector<Point>& p, bool closed) {
    std::vector<Point> out;
    int n = static_cast<int>(p.size());
    if (n < 2) {
        return p;
    }
    auto at = [&](int i) {
        if (closed) {
            return p[((i % n) + n) % n];
        }
        return p[std::clamp(i, 0, n - 1)];
    };
    int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        float length = std::hypot(p2.x - p1.x, p2.y - p1.y);
        int steps = std::max(2, static_cast<int>(length / 2.5f));
        for (int k = 0; k < steps; ++k) {
            float t = static_cast<float>(k) / steps, t2 = t * t, t3 = t2 * t;
            out.push_back({0.5f * (2 * p1.x + (-p0.x + p2.x) * t +
                                   (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                                   (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3),
                           0.5f * (2 * p1.y + (-p0.y + p2.y) * t +
                                   (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                                   (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3)});
        }
    }
    out.push_back(closed ? p[0] : p[n - 1]);
    return out;
}

// A drawing in progress: dark paper, a layer of ink and a layer of coloured accents.
struct Sketch {
    int size;
    float s; // pixels per grid unit
    Dice dice;
    Mask ink, accent;
    Color accentColor;

    Sketch(int size_, uint32_t seed, Color accentColor_)
        : size(size_), s(size_ / 512.0f), dice(seed), ink(size_, size_), accent(size_, size_),
          accentColor(accentColor_) {}

    Point P(Point p) const { return {p.x * s, p.y * s}; }

    // A hand-drawn line: the curve plus a fainter second pass a hair beside it.
    void Curve(const std::vector<Point>& points, float width, bool closed = false,
               float taper = 0.25f, Mask* layer = nullptr) {
        Mask& target = layer ? *layer : ink;
        std::vector<Point> scaled;
        for (Point p : points) {
            scaled.push_back(P(p));
        }
        std::vector<Point> line = Spline(scaled, closed);
        MaskPolyline(target, line, width * s, closed ? 0.0f : taper, closed ? 0.0f : taper);
        Point drift{dice.Range(-0.9f, 0.9f) * s, dice.Range(-0.9f, 0.9f) * s};
        Mask second(size, size);
        for (Point& p : line) {
            p = Add(p, drift);
        }
        MaskPolyline(second, line, width * 0.45f * s, taper, taper);
        for (size_t i = 0; i < second.value.size(); ++i) {
            target.value[i] = std::max(target.value[i], second.value[i] * 0.5f);
        }
    }

    void Ellipse(Point c, float rx, float ry, float angle, float width, float from = 0.0f,
                 float to = 2.0f * kPi, Mask* layer = nullptr) {
        std::vector<Point> points;
        int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            float a = from + (to - from) * i / steps;
            Point local{std::cos(a) * rx, std::sin(a) * ry};
            points.push_back(Add(c, Rotate(local, {0, 0}, angle)));
        }
        bool whole = to - from >= 2.0f * kPi - 1e-3f;
        if (whole) {
            points.pop_back();
        }
        Curve(points, width, whole, 0.15f, layer);
    }

    Mask Region(const std::vector<Point>& outline) const {
        Mask area(size, size);
        std::vector<float> xy;
        for (Point p : outline) {
            xy.push_back(p.x * s);
            xy.push_back(p.y * s);
        }
        MaskPolygon(area, xy);
        return area;
    }

    // Parallel strokes filling a region (and, when given, only where it overlaps `clip`).
    void Hatch(const std::vector<Point>& region, float angle, float spacing, float width,
               float strength = 0.8f, const std::vector<Point>* clip = nullptr) {
        Mask area = Region(region);
        if (clip != nullptr) {
            Mask inside = Region(*clip);
            for (size_t i = 0; i < area.value.size(); ++i) {
                area.value[i] *= inside.value[i];
            }
        }
        Blur(area, 2.0f * s);
        Mask lines(size, size);
        Point dir = Polar(angle, 1.0f), across{-dir.y, dir.x};
        for (float d = -760.0f; d < 760.0f; d += spacing) {
            Point c = Add(Point{256, 256}, Times(across, d));
            Point a = Add(c, Times(dir, -760.0f)), b = Add(c, Times(dir, 760.0f));
            MaskSegment(lines, a.x * s, a.y * s, b.x * s, b.y * s, width * s, width * s);
        }
        for (size_t i = 0; i < ink.value.size(); ++i) {
            ink.value[i] = std::max(ink.value[i], lines.value[i] * area.value[i] * strength);
        }
    }

    Canvas Finish(Color inkColor) {
        Canvas canvas(size, size, kPaper);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float grain =
                    (TileFbm((x + 0.5f) / size, (y + 0.5f) / size, 16, 3, 900) - 0.5f) * 0.03f +
                    HashUnit(static_cast<uint32_t>(y * size + x) + 901) * 0.012f;
                float* p = canvas.At(x, y);
                p[0] += grain;
                p[1] += grain;
                p[2] += grain * 0.9f;
            }
        }
        Mask glow = ink;
        Blur(glow, 5.0f * s);
        Apply(canvas, glow, inkColor, Blend::Add, 0.22f);
        Apply(canvas, ink, inkColor, Blend::Over);
        Mask accentGlow = accent;
        Blur(accentGlow, 6.0f * s);
        Apply(canvas, accentGlow, accentColor, Blend::Add, 0.5f);
        Apply(canvas, accent, accentColor, Blend::Over);
        return canvas;
    }
};

// ---- Needles ---------------------------------------------------------------------------------

// A field of needles combed by a current; in the second state the current has moved on, so
// every needle has turned and slid along itself. A red thread runs through a row of eyes.
Canvas PaintNeedles(int size, int state) {
    Sketch sk(size, 1300 + state, {0.92f, 0.22f, 0.2f});
    Dice layout(1300);
    Mask steel(size, size), holes(size, size);
    std::vector<Point> threadEyes;
    const int columns = 9, rows = 10;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            float x = 30.0f + col * 56.0f + layout.Range(-14.0f, 14.0f) + (row % 2) * 20.0f;
            float y = 20.0f + row * 52.0f + layout.Range(-12.0f, 12.0f);
            float length = layout.Range(74.0f, 112.0f);
            float wave =
                std::sin(x * 0.011f + y * 0.006f) + 0.5f * std::sin(y * 0.021f - x * 0.004f);
            float angle = -1.05f + 0.55f * wave + layout.Range(-0.12f, 0.12f);
            float slide = 0.0f;
            if (state == 4) {
                float swell = std::sin(x * 0.011f + y * 0.006f + 1.9f);
                angle += 0.32f + 0.22f * swell;
                slide = 10.0f + 6.0f * swell;
            }
            Point dir = Polar(angle, 1.0f);
            Point centre = Add(Point{x, y}, Times(dir, slide));
            Point tail = Add(centre, Times(dir, -length * 0.5f));
            Point tip = Add(centre, Times(dir, length * 0.5f));
            Point eye = Add(tail, Times(dir, 8.0f));
            MaskSegment(steel, tail.x * sk.s, tail.y * sk.s, tip.x * sk.s, tip.y * sk.s,
                        5.5f * sk.s, 0.6f * sk.s);
            MaskDisc(steel, tail.x * sk.s, tail.y * sk.s, 2.75f * sk.s);
            Point e0 = Add(eye, Times(dir, -4.0f)), e1 = Add(eye, Times(dir, 4.0f));
            MaskSegment(holes, e0.x * sk.s, e0.y * sk.s, e1.x * sk.s, e1.y * sk.s, 1.8f * sk.s,
                        1.8f * sk.s);
            // Light catches one edge of the shaft.
            Point n = Times(Normal(tail, tip), 1.2f);
            std::vector<Point> gleam{Add(Add(tail, Times(dir, 16.0f)), n),
                                     Add(Add(centre, Times(dir, length * 0.2f)), n)};
            sk.Curve(gleam, 0.9f, false, 0.4f);
            if (row == 5 && col > 0 && col < 8) {
                threadEyes.push_back(eye);
            }
        }
    }
    for (size_t i = 0; i < steel.value.size(); ++i) {
        sk.ink.value[i] =
            std::max(sk.ink.value[i] * 0.6f, steel.value[i] * 0.72f) * (1.0f - holes.value[i]);
    }
    // The thread sags between the eyes and trails off at both ends.
    std::vector<Point> thread{{-10.0f, threadEyes.front().y + 40.0f}};
    for (size_t i = 0; i < threadEyes.size(); ++i) {
        thread.push_back(threadEyes[i]);
        if (i + 1 < threadEyes.size()) {
            Point mid = Times(Add(threadEyes[i], threadEyes[i + 1]), 0.5f);
            mid.y += (state == 4 ? 22.0f : 14.0f) * (i % 2 ? 1.0f : -0.6f);
            thread.push_back(mid);
        }
    }
    thread.push_back({522.0f, threadEyes.back().y + (state == 4 ? -30.0f : 30.0f)});
    sk.Curve(thread, 2.2f, false, 0.1f, &sk.accent);
    return sk.Finish({0.78f, 0.85f, 0.95f});
}

// ---- Hand ------------------------------------------------------------------------------------

struct Finger {
    Point base;
    float angle;      // direction of the first bone
    float lengths[3]; // bones from the knuckle out; the thumb uses two
    int bones;
    float width; // at the knuckle
    float bend;  // turn at each joint
};

// The two sides of a finger where it meets the palm.
struct FingerRoot {
    Point side[2];
};

// The outline of one finger: two sides along the bones and a round tip, with creases at the
// joints and a nail.
FingerRoot DrawFinger(Sketch& sk, const Finger& f) {
    std::vector<Point> joints{f.base};
    float angle = f.angle;
    for (int b = 0; b < f.bones; ++b) {
        joints.push_back(Add(joints.back(), Polar(angle, f.lengths[b])));
        angle += f.bend;
    }
    std::vector<Point> left, right;
    size_t n = joints.size();
    for (size_t i = 0; i < n; ++i) {
        Point a = joints[i > 0 ? i - 1 : 0], b = joints[i + 1 < n ? i + 1 : n - 1];
        Point normal = Normal(a, b);
        float half = f.width * 0.5f * (1.0f - 0.22f * i / (n - 1));
        // Knuckles are a touch wider than the bones between them.
        left.push_back(Add(joints[i], Times(normal, half)));
        right.push_back(Add(joints[i], Times(normal, -half)));
    }
    Point tipDir = Polar(angle - f.bend, 1.0f);
    float tipR = f.width * 0.39f;
    std::vector<Point> outline = left;
    for (int k = 1; k < 6; ++k) {
        float a = std::atan2(tipDir.y, tipDir.x) + kPi * 0.5f - kPi * k / 6.0f;
        outline.push_back(Add(joints.back(), Polar(a, tipR)));
    }
    for (size_t i = right.size(); i-- > 0;) {
        outline.push_back(right[i]);
    }
    sk.Curve(outline, 2.8f, false, 0.08f);
    for (size_t i = 1; i + 1 < n; ++i) {
        Point normal = Normal(joints[i - 1], joints[i + 1]);
        Point along = Polar(
            std::atan2(joints[i + 1].y - joints[i - 1].y, joints[i + 1].x - joints[i - 1].x), 1.0f);
        float half = f.width * 0.28f;
        for (int k = 0; k < 2; ++k) {
            Point c = Add(joints[i], Times(along, (k - 0.5f) * 4.0f));
            sk.Curve({Add(c, Times(normal, half)),
                      Add(Add(c, Times(along, 2.0f)), Times(normal, 0.0f)),
                      Add(c, Times(normal, -half))},
                     1.3f, false, 0.35f);
        }
    }
    Point tip = joints.back();
    Point normal = Normal(joints[n - 2], tip);
    Point nailBase = Add(tip, Times(tipDir, -f.lengths[f.bones - 1] * 0.55f));
    float w = f.width * 0.25f;
    sk.Curve({Add(nailBase, Times(normal, w)),
              Add(Add(tip, Times(tipDir, -3.0f)), Times(normal, w * 0.9f)),
              Add(tip, Times(tipDir, -1.0f)),
              Add(Add(tip, Times(tipDir, -3.0f)), Times(normal, -w * 0.9f)),
              Add(nailBase, Times(normal, -w))},
             1.2f, false, 0.3f);
    return {{left.front(), right.front()}};
}

// The skin between two fingers: a shallow curve from one root to the next, its lowest point
// lifted towards the fingertips.
void Web(Sketch& sk, Point a, Point b, Point lift) {
    Point mid = Add(Times(Add(a, b), 0.5f), lift);
    sk.Curve({a, mid, b}, 2.6f, false, 0.1f);
}

// An open hand raised, palm out; it waves: the second state leans the other way with the
// fingers drawn closer together and the thumb folded in.
Canvas PaintHand(int size, int state) {
    Sketch sk(size, 1500 + state, {0.95f, 0.6f, 0.3f});
    bool waved = state == 4;
    float tilt = waved ? 0.12f : -0.1f;
    Point pivot{256, 520};
    auto R = [&](Point p) { return Rotate(p, pivot, tilt); };
    float spread = waved ? 0.55f : 1.0f;
    const float baseAngles[4] = {-1.92f, -1.62f, -1.36f, -1.08f};
    const Point bases[4] = {{196, 262}, {240, 246}, {284, 250}, {322, 270}};
    const float lengths[4][3] = {{62, 38, 30}, {70, 44, 32}, {66, 41, 30}, {52, 31, 26}};
    const float widths[4] = {31, 33, 31, 27};
    float middle = -1.55f;
    FingerRoot roots[4];
    for (int i = 0; i < 4; ++i) {
        Finger f;
        f.base = R(bases[i]);
        f.angle = middle + (baseAngles[i] - middle) * spread + tilt;
        for (int b = 0; b < 3; ++b) {
            f.lengths[b] = lengths[i][b] * (waved ? 0.95f : 1.0f);
        }
        f.bones = 3;
        f.width = widths[i];
        f.bend = (i < 2 ? 0.05f : -0.05f) * (waved ? 1.8f : 1.0f);
        roots[i] = DrawFinger(sk, f);
    }
    Point up = Polar(-kPi * 0.5f + tilt, 9.0f);
    for (int i = 0; i < 3; ++i) {
        Web(sk, roots[i].side[0], roots[i + 1].side[1], up);
    }
    Finger thumb;
    thumb.base = R({176, 352});
    thumb.angle = (waved ? -2.05f : -2.5f) + tilt;
    thumb.lengths[0] = 58;
    thumb.lengths[1] = 44;
    thumb.bones = 2;
    thumb.width = 36;
    thumb.bend = waved ? 0.45f : 0.3f;
    FingerRoot thumbRoot = DrawFinger(sk, thumb);
    // The web between thumb and index finger dips towards the palm.
    Web(sk, thumbRoot.side[0], roots[0].side[1], Polar(0.6f + tilt, 14.0f));
    // Palm and wrist, continuing from the outer roots.
    sk.Curve({roots[3].side[0], R({352, 340}), R({346, 410}), R({322, 470}), R({318, 540})}, 3.0f,
             false, 0.05f);
    sk.Curve({thumbRoot.side[1], R({168, 420}), R({196, 470}), R({200, 540})}, 3.0f, false, 0.05f);
    sk.Curve({R({194, 486}), R({256, 498}), R({322, 488})}, 1.6f, false, 0.3f);
    // The lines of the palm.
    sk.Curve({R({205, 300}), R({236, 316}), R({290, 312}), R({336, 300})}, 1.8f, false, 0.4f);
    sk.Curve({R({198, 318}), R({240, 346}), R({300, 356})}, 1.6f, false, 0.4f);
    sk.Curve({R({200, 322}), R({206, 372}), R({222, 418}), R({244, 458})}, 1.8f, false, 0.4f);
    sk.Curve({R({270, 470}), R({282, 400}), R({286, 340})}, 1.0f, false, 0.5f);
    // Shade along the outer edge of the palm.
    sk.Hatch({R({300, 300}), R({350, 300}), R({350, 480}), R({318, 480}), R({312, 390})},
             -0.9f + tilt, 7.0f, 1.1f, 0.6f);
    // A few marks of movement beside the fingertips.
    float side = waved ? 1.0f : -1.0f;
    for (int i = 0; i < 3; ++i) {
        Point c = R({256 + side * (150.0f + i * 18.0f), 150.0f + i * 26.0f});
        sk.Curve({Add(c, {0, -26}), Add(c, {side * 8.0f, 0}), Add(c, {0, 26})}, 2.0f, false, 0.4f,
                 &sk.accent);
    }
    return sk.Finish(kInkPale);
}

// ---- Faces -----------------------------------------------------------------------------------

// Long hair parted in the middle: each strand follows the skull round to the ear, a little
// outside the last, then falls to the shoulders and beyond.
void LongHair(Sketch& sk, Point centre, float rx, float ry, float tilt, float sway, int strands) {
    for (int i = 0; i < strands; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        float out = 3.0f + 26.0f * sk.dice.Unit();
        float start = -kPi * 0.5f + side * sk.dice.Range(0.04f, 0.22f);
        // Round the right side through angle 0, the left side through -pi.
        float end = side > 0 ? sk.dice.Range(-0.1f, 0.35f) : -kPi - sk.dice.Range(-0.1f, 0.35f);
        std::vector<Point> strand;
        for (int k = 0; k <= 5; ++k) {
            float a = start + (end - start) * k / 5.0f;
            float grow = out * k / 5.0f;
            Point p{centre.x + std::cos(a) * (rx + grow), centre.y + std::sin(a) * (ry + grow)};
            strand.push_back(Rotate(p, centre, tilt));
        }
        Point p = strand.back();
        float fall = sk.dice.Range(150.0f, 300.0f);
        for (int k = 1; k <= 3; ++k) {
            p = Add(p, {side * (out * 0.25f + sk.dice.Range(-5.0f, 5.0f)) + sway * k, fall / 3.0f});
            strand.push_back(p);
        }
        sk.Curve(strand, sk.dice.Range(1.0f, 2.2f), false, 0.25f);
    }
}

// Hair on end: strokes leaving the top of the skull, longer and wilder with `fright`.
void SpikyHair(Sketch& sk, Point centre, float rx, float ry, float tilt, float fright,
               int strands) {
    for (int i = 0; i < strands; ++i) {
        float a = -kPi * 0.5f + sk.dice.Range(-1.1f, 1.1f);
        Point root{centre.x + std::cos(a) * rx * 0.97f, centre.y + std::sin(a) * ry * 0.97f};
        Point out{std::cos(a) * rx, std::sin(a) * ry};
        float l = std::hypot(out.x, out.y);
        out = Times(out, 1.0f / l);
        float length = sk.dice.Range(18.0f, 40.0f) * (1.0f + 1.6f * fright);
        float bendAngle = sk.dice.Range(-0.5f, 0.5f) * (0.4f + fright);
        Point mid = Add(root, Times(out, length * 0.5f));
        Point tip = Add(root, Times(Rotate(out, {0, 0}, bendAngle), length));
        sk.Curve({Rotate(root, centre, tilt), Rotate(mid, centre, tilt), Rotate(tip, centre, tilt)},
                 sk.dice.Range(1.2f, 2.4f), false, 0.6f);
    }
}

// A tear: round below, drawn to a point above.
void Drop(Sketch& sk, Point at, float r) {
    std::vector<float> xy;
    for (int i = 0; i <= 24; ++i) {
        float a = -kPi * 0.5f + 2.0f * kPi * i / 24;
        float pinch = std::sin(a) < 0 ? 1.0f + 1.6f * std::sin(a) * std::sin(a) : 1.0f;
        float x = at.x + std::cos(a) * r / pinch * (std::sin(a) < 0 ? 0.6f : 1.0f);
        float y = at.y + std::sin(a) * r * (std::sin(a) < 0 ? 2.0f : 1.0f);
        xy.push_back(x * sk.s);
        xy.push_back(y * sk.s);
    }
    MaskPolygon(sk.accent, xy);
}

// A face in tears: closed eyes, brows drawn up, tears on the cheeks. In the second state the
// tears have run further down and the mouth has opened.
Canvas PaintCry(int size, int state) {
    Sketch sk(size, 1700 + state, {0.5f, 0.78f, 1.0f});
    bool later = state == 4;
    float tilt = later ? 0.05f : 0.0f;
    Point c{256, 258};
    auto R = [&](Point p) { return Rotate(p, c, tilt); };
    std::vector<Point> head;
    for (int i = 0; i < 14; ++i) {
        float a = 2.0f * kPi * i / 14;
        float rx = 118.0f, ry = 158.0f;
        float chin = std::sin(a) > 0
                         ? 1.0f - 0.18f * std::sin(a) * std::sin(a) * std::fabs(std::cos(a))
                         : 1.0f;
        head.push_back(R({c.x + std::cos(a) * rx * chin, c.y + std::sin(a) * ry}));
    }
    sk.Curve(head, 3.0f, true);
    LongHair(sk, c, 118.0f, 158.0f, tilt, later ? 4.0f : 0.0f, 40);
    for (int side = -1; side <= 1; side += 2) {
        float sx = static_cast<float>(side);
        // Brows rise towards the middle: sorrow.
        sk.Curve({R({256 + sx * 92, 196}), R({256 + sx * 60, 190}),
                  R({256 + sx * 26, (later ? 170.0f : 176.0f)})},
                 3.2f, false, 0.3f);
        Point eye = R({256 + sx * 52, 236});
        float squeeze = later ? 0.5f : 1.0f;
        sk.Curve({Add(eye, {-sx * 32, 4}), Add(eye, {0, 10 * squeeze}), Add(eye, {sx * 30, 2})},
                 2.8f, false, 0.2f);
        sk.Curve({Add(eye, {-sx * 26, -8}), Add(eye, {0, -12}), Add(eye, {sx * 26, -6})}, 1.2f,
                 false, 0.4f);
        for (int l = 0; l < 5; ++l) {
            Point root = Add(eye, {sx * (-22.0f + l * 11.0f), 8.0f * squeeze});
            sk.Curve({root, Add(root, {sx * 2.0f, 7.0f}), Add(root, {sx * 4.0f, 11.0f})}, 1.2f,
                     false, 0.5f);
        }
        // Tears: drops with short trails, further down in the second state.
        float fallen = later ? 78.0f : 22.0f;
        for (int k = 0; k < 2; ++k) {
            Point from = Add(eye, {-sx * (14.0f - k * 20.0f), 14.0f});
            Point drop = Add(from, {-sx * 4.0f * k, fallen + k * (later ? 40.0f : 12.0f)});
            sk.Curve({from, Times(Add(from, drop), 0.5f), Add(drop, {0, -6})}, 1.6f, false, 0.2f,
                     &sk.accent);
            Drop(sk, Add(drop, {0, 2}), 5.0f);
        }
        sk.Curve({R({256 + sx * 96, 300}), R({256 + sx * 84, 318}), R({256 + sx * 70, 324})}, 1.2f,
                 false, 0.4f);
    }
    sk.Curve({R({250, 240}), R({246, 290}), R({234, 312}), R({248, 320})}, 2.2f, false, 0.3f);
    sk.Curve({R({262, 322}), R({272, 316})}, 1.6f, false, 0.4f);
    float open = later ? 16.0f : 6.0f;
    sk.Curve({R({212, 368}), R({234, 356}), R({256, 354}), R({278, 356}), R({300, 368})}, 2.8f,
             false, 0.25f);
    sk.Curve({R({222, 366}), R({256, 366 + open}), R({290, 366})}, 2.0f, false, 0.3f);
    sk.Curve({R({232, 398}), R({256, 404}), R({280, 398})}, 1.2f, false, 0.5f);
    sk.Curve({R({190, 404}), R({168, 470}), R({160, 540})}, 2.4f, false, 0.1f);
    sk.Curve({R({322, 404}), R({344, 470}), R({352, 540})}, 2.4f, false, 0.1f);
    // Shadow down the left cheek, inside the face.
    std::vector<Point> cheek{R({130, 230}), R({186, 230}), R({196, 330}), R({236, 420}),
                             R({130, 420})};
    sk.Hatch(cheek, 0.9f, 7.0f, 1.0f, 0.5f, &head);
    return sk.Finish(kInkPale);
}

// A screaming face: eyes wide, the mouth a tall dark hole, hair on end and rings of sound.
// The states open the mouth wider and push the rings out; the fifth is the extreme.
Canvas PaintScream(int size, int state) {
    float amount = state == 1 ? 0.0f : state == 4 ? 0.55f : 1.0f;
    Sketch sk(size, 1900 + state, {1.0f, 0.3f, 0.22f});
    Point c{256, 262};
    float tilt = -0.08f * amount;
    auto R = [&](Point p) { return Rotate(p, c, tilt); };
    float stretch = 1.0f + 0.12f * amount;
    std::vector<Point> head;
    for (int i = 0; i < 16; ++i) {
        float a = 2.0f * kPi * i / 16;
        float rx = 112.0f * (std::sin(a) > 0.3f ? 0.86f : 1.0f);
        float ry = 160.0f * stretch;
        head.push_back(R({c.x + std::cos(a) * rx, c.y - 10.0f + std::sin(a) * ry}));
    }
    sk.Curve(head, 3.2f, true);
    SpikyHair(sk, {c.x, c.y - 10.0f}, 112.0f, 160.0f * stretch, tilt, amount, 46);
    for (int side = -1; side <= 1; side += 2) {
        float sx = static_cast<float>(side);
        float lift = 16.0f * amount;
        sk.Curve({R({256 + sx * 90, 184 - lift}), R({256 + sx * 56, 166 - lift * 1.4f}),
                  R({256 + sx * 22, 176 - lift})},
                 3.4f, false, 0.3f);
        Point eye = R({256 + sx * 50, 222 - 6 * amount});
        float r = 22.0f + 8.0f * amount;
        sk.Ellipse(eye, r, r * 0.82f, 0.0f, 2.6f);
        sk.Ellipse(eye, 5.0f - 2.0f * amount, 5.0f - 2.0f * amount, 0.0f, 3.0f);
        sk.Curve({R({256 + sx * 84, 262}), R({256 + sx * 76, 300 + 30 * amount}),
                  R({256 + sx * 66, 340 + 40 * amount})},
                 1.4f, false, 0.4f);
    }
    sk.Curve({R({252, 230}), R({248, 272}), R({240, 286}), R({256, 292}), R({270, 286})}, 2.2f,
             false, 0.3f);
    // The mouth: a tall oval, filled dark, its inside hatched, teeth along the top lip.
    Point m = R({256, 350 + 20 * amount});
    float mw = 38.0f + 16.0f * amount, mh = 44.0f + 52.0f * amount;
    std::vector<Point> mouth;
    for (int i = 0; i < 20; ++i) {
        float a = 2.0f * kPi * i / 20;
        mouth.push_back(Add(m, Rotate({std::cos(a) * mw, std::sin(a) * mh}, {0, 0}, tilt)));
    }
    sk.Curve(mouth, 3.4f, true);
    sk.Hatch(mouth, 1.2f + tilt, 5.0f, 1.0f, 0.55f);
    // Upper teeth under the lip: a band following its curve, cut into teeth.
    auto lip = [&](float u, float down) {
        float x = u * mw;
        float y = -mh * std::sqrt(std::max(0.0f, 1.0f - u * u)) + down;
        return Add(m, Rotate({x, y}, {0, 0}, tilt));
    };
    std::vector<Point> teethEdge;
    for (int k = 0; k <= 6; ++k) {
        teethEdge.push_back(lip(-0.72f + 1.44f * k / 6.0f, 15.0f));
    }
    sk.Curve(teethEdge, 1.8f, false, 0.2f);
    for (int k = 1; k < 6; ++k) {
        float u = -0.72f + 1.44f * k / 6.0f;
        sk.Curve({lip(u, 4.0f), lip(u, 15.0f)}, 1.3f, false, 0.2f);
    }
    sk.Curve({R({176, 420}), R({170, 480}), R({176, 540})}, 2.6f, false, 0.1f);
    sk.Curve({R({336, 420}), R({342, 480}), R({336, 540})}, 2.6f, false, 0.1f);
    // Rings of sound leaving the mouth.
    int rings = 2 + static_cast<int>(amount * 5.0f);
    for (int k = 0; k < rings; ++k) {
        float radius = 150.0f + k * 34.0f + 30.0f * amount;
        float arc = 0.5f + 0.1f * k;
        for (int side = -1; side <= 1; side += 2) {
            float mid = side < 0 ? kPi : 0.0f;
            sk.Ellipse(m, radius, radius * 0.8f, 0.0f, 2.4f - 0.15f * k, mid - arc, mid + arc,
                       k % 2 ? &sk.ink : &sk.accent);
        }
    }
    std::vector<Point> cheek{R({130, 230}), R({190, 230}), R({196, 330}), R({226, 430}),
                             R({130, 430})};
    sk.Hatch(cheek, 0.8f, 8.0f, 1.0f, 0.5f, &head);
    return sk.Finish(kInkPale);
}

} // namespace

Canvas PaintNeedles1(int size) {
    return PaintNeedles(size, 1);
}
Canvas PaintNeedles4(int size) {
    return PaintNeedles(size, 4);
}
Canvas PaintHand1(int size) {
    return PaintHand(size, 1);
}
Canvas PaintHand4(int size) {
    return PaintHand(size, 4);
}
Canvas PaintCry1(int size) {
    return PaintCry(size, 1);
}
Canvas PaintCry4(int size) {
    return PaintCry(size, 4);
}
Canvas PaintScream1(int size) {
    return PaintScream(size, 1);
}
Canvas PaintScream4(int size) {
    return PaintScream(size, 4);
}
Canvas PaintScream5(int size) {
    return PaintScream(size, 5);
}
