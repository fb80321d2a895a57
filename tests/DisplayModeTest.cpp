/*
 * Runs tables of literal cases through ChooseModeIndex, SizeOffered and FitScaled and compares the
 * results with fixed expectations. The first two search a list of display modes: one returns the
 * index of a mode for a wanted size and depth, the other tells whether the size is listed at any
 * depth. FitScaled places a frame on a screen of another size. The tests share no changing state,
 * so their order does not matter.
 */
#include "engine/DisplayModes.h"
#include "platform/ScaledFrame.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const int32_t none = -1;

TEST(DisplayModeSearch, ChoosesByDepthThenFallsBackForSixteenBits) {
    // 800x600 stands here at 24 bits (index 1) and again at 32 bits (index 2). The cases expect
    // index 1 for a desktop depth of 24 and of 32, and for a 32-bit request, so a 24-bit mode has
    // to satisfy them all.
    const std::vector<DisplayModeRecord> only32 = {
        {1024, 768, 24}, {800, 600, 24}, {800, 600, 32}, {640, 480, 24}};
    // The 32-bit mode of the same size comes first, so expecting index 2 shows that depth outranks
    // list order for a 16-bit request.
    const std::vector<DisplayModeRecord> with16 = {
        {1024, 768, 32}, {800, 600, 32}, {800, 600, 16}, {800, 600, 15}, {640, 480, 16}};
    const std::vector<DisplayModeRecord> with15 = {{800, 600, 32}, {800, 600, 15}};
    const struct {
        const char* name;
        const std::vector<DisplayModeRecord>* modes;
        int32_t width, height, bits, desktopBits, expected;
    } cases[] = {
        {"16 bits, only 32-bit modes: the size at the desktop depth", &only32, 800, 600, 16, 24, 1},
        {"16 bits, desktop reported as 32", &only32, 800, 600, 16, 32, 1},
        {"32 bits, only 32-bit modes", &only32, 800, 600, 32, 24, 1},
        {"16-bit modes present: chosen before the deeper ones", &with16, 800, 600, 16, 32, 2},
        {"a 15-bit mode counts as 16 bits", &with15, 800, 600, 16, 32, 1},
        {"32 bits never takes a 16-bit mode", &with16, 640, 480, 32, 32, none},
        {"16 bits, size missing at every depth", &only32, 1280, 960, 16, 24, none},
        {"32 bits, size missing at every depth", &only32, 1280, 960, 32, 24, none},
        {"width alone is no match", &only32, 800, 768, 16, 24, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseModeIndex(*c.modes, c.width, c.height, c.bits, c.desktopBits), c.expected)
            << c.name;
}

TEST(DisplayModeSearch, EmptyListAndModesPastTheLimit) {
    EXPECT_EQ(ChooseModeIndex({}, 800, 600, 16, 24), none);
    // The filler size is requested nowhere below, so a hit can come only from the two entries
    // placed on either side of the limit: index 255 is still found, index 256 is not.
    std::vector<DisplayModeRecord> many(300, DisplayModeRecord{320, 200, 32});
    many[255] = {800, 600, 32};
    many[256] = {640, 480, 32};
    EXPECT_EQ(ChooseModeIndex(many, 800, 600, 16, 32), 255);
    EXPECT_EQ(ChooseModeIndex(many, 640, 480, 32, 32), none) << "only indices 0 to 255 count";
}

// Full screen scales only when no mode of the size exists at any depth; a size offered at
// another depth than the chosen one still ends with the report.
TEST(DisplayModeSearch, SizeOfferedAtAnyDepthAmongTheFirst256) {
    const std::vector<DisplayModeRecord> only1080 = {{1920, 1080, 24}};
    const std::vector<DisplayModeRecord> mixed = {{1024, 768, 32}, {800, 600, 16}};
    std::vector<DisplayModeRecord> many(300, DisplayModeRecord{320, 200, 32});
    // The same boundary as for ChooseModeIndex: both functions must look at the same 256 entries,
    // or a size could be reported as offered that the search cannot choose.
    many[255] = {800, 600, 32};
    many[256] = {640, 480, 32};
    const struct {
        const char* name;
        const std::vector<DisplayModeRecord>* modes;
        int32_t width, height;
        bool offered;
    } cases[] = {
        {"only the desktop's own mode", &only1080, 800, 600, false},
        {"the desktop's own size", &only1080, 1920, 1080, true},
        {"at another depth", &mixed, 800, 600, true},
        {"height alone is no match", &mixed, 640, 768, false},
        {"the 256th mode", &many, 800, 600, true},
        {"past the 256th", &many, 640, 480, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeOffered(*c.modes, c.width, c.height), c.offered) << c.name;
    EXPECT_FALSE(SizeOffered({}, 800, 600));
}

// Without a mode of the chosen size the frame is scaled onto the desktop's mode.
TEST(FitScaled, LargestRectangleOfTheFramesShapeInTheMiddle) {
    // Expected rectangles are x, y, width, height. For 800x600 on 1920x1080 the height limits:
    // 1080 * 800 / 600 = 1440 wide, leaving (1920 - 1440) / 2 = 240 on the left. On 1000x749 the
    // width is 998.67, rounded to 999, and the one pixel left over halves to x = 0.
    const struct {
        int32_t frameWidth, frameHeight, screenWidth, screenHeight;
        ScaledRect expected;
    } cases[] = {
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
        {1280, 960, 1920, 1080, {240, 0, 1440, 1080}},
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},  // same shape: no bars
        {800, 600, 1280, 1024, {0, 32, 1280, 960}}, // a taller screen: bars above and below
        {800, 600, 1366, 768, {171, 0, 1024, 768}}, // an odd remainder stays on the right
        {800, 600, 1000, 749, {0, 0, 999, 749}},    // width rounded to the nearest pixel
        {1280, 960, 640, 360, {80, 0, 480, 360}},   // a smaller screen scales down
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitScaled(c.frameWidth, c.frameHeight, c.screenWidth, c.screenHeight), c.expected)
            << c.frameWidth << "x" << c.frameHeight << " on " << c.screenWidth << "x"
            << c.screenHeight;
}

} // namespace
