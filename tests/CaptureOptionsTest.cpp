#include "shell/CaptureOptions.h"
#include "capture/CaptureStats.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool Parse(std::vector<const char*> args, CaptureOptions& options, std::string& error) {
    args.insert(args.begin(), "ostrel-capture");
    return ParseCaptureOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CaptureOptions, FramesModeSortsAndDeduplicatesTimes) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--size", "1280x960", "--times", "3000,1000,3000", "--out", "x"}, o, error))
        << error;
    EXPECT_EQ(o.mode, CaptureMode::Frames);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.times, (std::vector<int32_t>{1000, 3000}));
}

TEST(CaptureOptions, RejectsWhatItCannotDo) {
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"--size", "800", "--stats"},
        {"--size", "0x600", "--stats"},
        {"--times", "1000"},
        {"--times", "10,-5", "--out", "d"},
        {"--times", "a", "--out", "d"},
        {"--stats", "--video", "a.mp4"},
        {"--video", "a.mp4", "--fps", "120"},
        {"--video"},
        {"--frobnicate", "1"},
        {"--stats", "--from", "5000", "--until", "100"},
    };
    for (const auto& args : bad) {
        CaptureOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

TEST(CaptureOptions, PartOfThePresentation) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--video", "v.mp4", "--from", "106100", "--until", "110000"}, o, error));
    EXPECT_EQ(o.from, 106100);
    EXPECT_EQ(o.until, 110000);
}

TEST(CaptureOptions, VideoFrameTimesRoundPerFrameWithoutDrift) {
    EXPECT_EQ(VideoFrameTime(0, 60), 0);
    EXPECT_EQ(VideoFrameTime(1, 60), 17);
    EXPECT_EQ(VideoFrameTime(2, 60), 33);
    EXPECT_EQ(VideoFrameTime(3, 60), 50);
    EXPECT_EQ(VideoFrameTime(60 * 300, 60), 300000); // still on the second after 5 minutes
    for (int64_t n = 1; n < 2000; ++n)
        EXPECT_GE(VideoFrameTime(n, 60) - VideoFrameTime(n - 1, 60), 16);
}

TEST(CaptureStats, ScenesAndPercentiles) {
    EXPECT_STREQ(SceneName(SceneOf(0)), "opening");
    EXPECT_STREQ(SceneName(SceneOf(12999)), "opening");
    EXPECT_STREQ(SceneName(SceneOf(13000)), "tiles");
    EXPECT_STREQ(SceneName(SceneOf(206809)), "ribbon");
    EXPECT_STREQ(SceneName(SceneOf(206810)), "plates");
    EXPECT_STREQ(SceneName(SceneOf(306100)), "finale");
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i)
        v.push_back(i);
    EXPECT_EQ(Percentile(v, 50), 50);
    EXPECT_EQ(Percentile(v, 99), 99);
    EXPECT_EQ(Percentile({}, 99), 0);
}

} // namespace
