#include "capture/Flashes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The sRGB byte whose relative luminance (as a grey) is the given one.
uint8_t GreyOf(double luminance) {
    const double c =
        luminance <= 0.0031308 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255));
}

Rgb Grey(double luminance) {
    const uint8_t v = GreyOf(luminance);
    return {v, v, v};
}

// Frames of 48 x 36 (a 10-degree field of 16 x 12, a quarter of it 48 pixels): black, with one
// or two patches that take the sequence's colours, one frame per 15 ms step.
struct Patch {
    int x, y, w, h;
};

FlashAnalysis Analyse(const std::vector<Patch>& patches, const std::vector<Rgb>& colours) {
    const int width = 48, height = 36;
    FlashAnalysis analysis;
    StartFlashAnalysis(analysis, width, height);
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t f = 0; f < colours.size(); ++f) {
        std::fill(rgb.begin(), rgb.end(), 0);
        for (const Patch& p : patches)
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x) {
                    uint8_t* px = &rgb[(y * width + x) * 3];
                    px[0] = colours[f].r;
                    px[1] = colours[f].g;
                    px[2] = colours[f].b;
                }
        AddFlashFrame(analysis, rgb.data(), static_cast<int32_t>(f * 15));
    }
    return analysis;
}

// A second of 67 frames alternating between two colours every 6 frames (90 ms): 11 changes.
std::vector<Rgb> Alternating(Rgb a, Rgb b) {
    std::vector<Rgb> colours;
    for (int f = 0; f < 67; ++f)
        colours.push_back((f / 6) % 2 ? b : a);
    return colours;
}

// White in one frame, then fading to black by 0.07 of luminance a frame: no step between two
// frames reaches 0.1, the fade as a whole does.
std::vector<Rgb> JumpAndFade(int cycles) {
    std::vector<Rgb> colours = {Grey(0)};
    for (int c = 0; c < cycles; ++c)
        for (int f = 0; f < 15; ++f)
            colours.push_back(Grey(std::max(0.0, 1.0 - 0.07 * f)));
    return colours;
}

const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0},
    orangeRed{255, 80, 0};
const Patch whole{0, 0, 48, 36};

struct FlashCase {
    const char* name;
    std::vector<Patch> patches;
    std::vector<Rgb> colours;
    size_t general, red; // changes of the area expected
};

TEST(CaptureFlashes, SyntheticSequences) {
    const std::vector<FlashCase> cases = {
        {"whole frame black and white", {whole}, Alternating(black, white), 11, 0},
        {"a patch under a quarter of a field", {{20, 10, 6, 7}}, Alternating(black, white), 0, 0},
        {"a patch over a quarter of a field", {{20, 10, 7, 7}}, Alternating(black, white), 11, 0},
        // 56 pixels in all, but no field holds more than 28 of them.
        {"two patches a field apart",
         {{0, 0, 4, 7}, {40, 29, 4, 7}},
         Alternating(black, white),
         0,
         0},
        {"the darker state at 0.85", {whole}, Alternating(Grey(0.85), white), 0, 0},
        {"a change of 0.08", {whole}, Alternating(Grey(0.3), Grey(0.38)), 0, 0},
        {"a jump and a slow fade", {whole}, JumpAndFade(4), 8, 0},
        {"saturated red and black", {whole}, Alternating(black, red), 11, 11},
        {"green and black", {whole}, Alternating(black, green), 11, 0},
        // The luminance moves by 0.057, (R - G - B) x 320 by 26.
        {"red and orange red", {whole}, Alternating(red, orangeRed), 0, 11},
    };
    for (const FlashCase& c : cases) {
        const FlashAnalysis a = Analyse(c.patches, c.colours);
        EXPECT_EQ(a.general.transitions.size(), c.general) << c.name;
        EXPECT_EQ(a.red.transitions.size(), c.red) << c.name;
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
    EXPECT_EQ(MostFlashesInASecond({}), 0);
}

} // namespace
