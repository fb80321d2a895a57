#include "capture/Flashes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Frames of 48 x 36 at 60 a second for three seconds (frame f + 60 is exactly a second after
// frame f): a window (a 10-degree field viewed at 1024 x 768, scaled) is 16 x 12 pixels, 192.
constexpr int width = 48, height = 36, frames = 180;

int32_t TimeOf(int f) {
    return f * 50 / 3;
}

// The sRGB byte whose relative luminance (as a grey) is the given one.
uint8_t GreyOf(double luminance) {
    const double c =
        luminance <= 0.0031308 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255));
}

struct Rgb {
    uint8_t r, g, b;
};

Rgb Grey(double luminance) {
    const uint8_t v = GreyOf(luminance);
    return {v, v, v};
}

// Draws frame f at t ms into rgb.
using Painter = std::function<void(std::vector<uint8_t>& rgb, int f, int32_t t)>;

void Fill(std::vector<uint8_t>& rgb, int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* px = &rgb[(y * width + x) * 3];
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
}

// A w x h patch in the top-left corner alternating between a and b `perSecond` times a second
// (two changes each), on a background of a.
Painter Blink(int perSecond, Rgb a, Rgb b, int w = width, int h = height) {
    return [=](std::vector<uint8_t>& rgb, int f, int32_t) {
        Fill(rgb, 0, 0, width, height, a);
        const int half = f * perSecond * 2 / 60;
        Fill(rgb, 0, 0, w, h, half % 2 ? b : a);
    };
}

FlashAnalysis Analyse(const Painter& paint) {
    FlashAnalysis analysis;
    StartFlashAnalysis(analysis, width, height);
    std::vector<uint8_t> rgb(width * height * 3);
    for (int f = 0; f < frames; ++f) {
        paint(rgb, f, TimeOf(f));
        AddFlashFrame(analysis, rgb.data(), TimeOf(f));
    }
    return analysis;
}

const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, orangeRed{255, 80, 0};

struct FlashCase {
    const char* name;
    Painter paint;
    size_t generalOver, redOver; // seconds over three flashes
    double generalMost;          // most general flashes in any one-second period; -1: any
};

TEST(CaptureFlashes, SyntheticSequences) {
    const std::vector<FlashCase> cases = {
        {"whole frame, 2 a second", Blink(2, black, white), 0, 0, 2},
        {"whole frame, 3 a second", Blink(3, black, white), 0, 0, 3},
        {"whole frame, 4 a second", Blink(4, black, white), 3, 0, 4},
        // A window's mean moves by the patch's share times its change: 0.4 over 42 of 192
        // pixels (22 %) is 0.0875, over 64 (33 %) 0.133.
        {"0.1 to 0.5 over 22 % of a field", Blink(4, Grey(0.1), Grey(0.5), 7, 6), 0, 0, 0},
        {"0.1 to 0.5 over 33 % of a field", Blink(4, Grey(0.1), Grey(0.5), 8, 8), 3, 0, 4},
        // Full contrast already counts from a tenth of a field.
        {"black to white over 22 % of a field", Blink(4, black, white, 7, 6), 3, 0, 4},
        {"black to white over 8 % of a field", Blink(4, black, white, 4, 4), 0, 0, 0},
        {"the darker state at 0.85", Blink(4, Grey(0.85), white), 0, 0, 0},
        {"the darker state at 0.75", Blink(4, Grey(0.75), Grey(0.95)), 3, 0, 4},
        {"a change of 0.08", Blink(4, Grey(0.3), Grey(0.38)), 0, 0, 0},
        {"saturated red and black", Blink(4, black, red), 3, 3, 4},
        // The luminance moves by 0.057, (R - G - B) x 320 by 26.
        {"red and orange red", Blink(4, red, orangeRed), 0, 3, 0},
        // Black to white in 1.5 s and back: one change each way.
        {"a slow fade",
         [](std::vector<uint8_t>& rgb, int, int32_t t) {
             const double up = t < 1500 ? t / 1500.0 : std::max(0, 3000 - t) / 1500.0;
             Fill(rgb, 0, 0, width, height, Grey(up));
         },
         0, 0, 0.5},
        // A white bar 4 pixels wide crossing the black frame, a pixel every step: every window
        // sees it come and go once.
        {"a moving edge",
         [](std::vector<uint8_t>& rgb, int f, int32_t) {
             Fill(rgb, 0, 0, width, height, black);
             Fill(rgb, f % (width - 4), 0, 4, height, white);
         },
         0, 0, -1},
        // A tenth of the pixels at half light, different ones every frame.
        {"sparkle",
         [](std::vector<uint8_t>& rgb, int f, int32_t) {
             uint32_t seed = 12345u + static_cast<uint32_t>(f) * 7919u;
             Fill(rgb, 0, 0, width, height, black);
             for (int i = 0; i < width * height; ++i) {
                 seed = seed * 1664525u + 1013904223u;
                 if ((seed >> 8) % 10 == 0)
                     Fill(rgb, i % width, i / width, 1, 1, Grey(0.5));
             }
         },
         0, 0, 0},
    };
    for (const FlashCase& c : cases) {
        const FlashAnalysis a = Analyse(c.paint);
        EXPECT_EQ(SecondsOverThree(a.general, a.lastMs).size(), c.generalOver) << c.name;
        EXPECT_EQ(SecondsOverThree(a.red, a.lastMs).size(), c.redOver) << c.name;
        if (c.generalMost >= 0) {
            EXPECT_EQ(MostFlashesInASecond(a.general), c.generalMost) << c.name;
        }
    }
}

TEST(CaptureFlashes, AFlashIsAPairOfChangesCountedPerSecondAndInAnySecond) {
    // Seven changes within 600 ms: 3.5 flashes, over three in that second.
    const std::vector<int32_t> inOne = {0, 100, 200, 300, 400, 500, 600};
    EXPECT_EQ(FlashesPerSecond(inOne, 1500), (std::vector<double>{3.5, 0}));
    EXPECT_EQ(MostFlashesInASecond(inOne), 3.5);
    // The same seven across a second's boundary: neither whole second has more than two, a
    // one-second period still holds all of them.
    const std::vector<int32_t> across = {700, 800, 900, 1000, 1100, 1200, 1300};
    EXPECT_EQ(FlashesPerSecond(across, 1500), (std::vector<double>{1.5, 2}));
    EXPECT_EQ(MostFlashesInASecond(across), 3.5);
    // Changes exactly a second apart are in different periods.
    EXPECT_EQ(MostFlashesInASecond({0, 1000}), 0.5);
    EXPECT_EQ(MostFlashesInASecond(std::vector<int32_t>{}), 0);
}

// Windows are a quarter of their size apart and the last is flush with the edge, so a patch
// in the bottom-right corner is seen whole.
TEST(CaptureFlashes, WindowsReachTheEdges) {
    FlashAnalysis a;
    StartFlashAnalysis(a, 50, 37);
    EXPECT_EQ(a.windowX.back() + a.windowWidth, 50);
    EXPECT_EQ(a.windowY.back() + a.windowHeight, 37);
    EXPECT_LE(a.windowX[1] - a.windowX[0], a.windowWidth / 4);
}

} // namespace
