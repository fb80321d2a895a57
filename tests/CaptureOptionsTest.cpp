/*
 * Checks how the capture tool's command line becomes a CaptureOptions, and the arithmetic that
 * turns times into steps, video frames, parts and chunks. Command lines pass through Parse; where
 * a range matters, the filled options go on to RangeHasFrames or VideoFrameRange, so those tests
 * need a parse that succeeds first. Three units meet here: ms of the show, steps of 15 ms, and
 * video frames numbered from 0, whose ranges include both ends. Table rows each start with fresh
 * options and an empty error, so no row depends on the one before it. The last test covers the
 * scene names and percentiles of the capture statistics.
 */
#include "shell/CaptureOptions.h"
#include "capture/CaptureStats.h"
#include "shell/FrameSteps.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The arguments come by value so that the program's name can be put in front as argv[0], which a
// real command line has too. Only pointers are held, so a string behind a c_str() must outlive the
// call.
bool Parse(std::vector<const char*> args, CaptureOptions& options, std::string& error) {
    args.insert(args.begin(), "ostrel-capture");
    return ParseCaptureOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CaptureOptions, FramesModeSortsAndDeduplicatesTimes) {
    CaptureOptions o;
    std::string error;
    // The times come unsorted and with a repeat, and 3000,1000,3000 must leave 1000 and 3000. No
    // option names the mode: giving --times is what selects Frames.
    ASSERT_TRUE(Parse({"--size", "1280x960", "--times", "3000,1000,3000", "--out", "x"}, o, error))
        << error;
    EXPECT_EQ(o.mode, CaptureMode::Frames);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.times, (std::vector<int32_t>{1000, 3000}));
}

// Each refusal, before any work, with the line that says why.
TEST(CaptureOptions, RefusesWithTheReason) {
    // These sit on either side of the 200-byte limit for a file name: 197 letters and ".mp4" make
    // 201 bytes, and dropping one letter makes exactly 200. Both strings are named variables
    // because the table below keeps their c_str() pointers until the loop ends.
    const std::string longName(197, 'n');
    const std::string tooLong = longName + ".mp4", fits = longName.substr(1) + ".mp4";
    struct Case {
        std::vector<const char*> args;
        // Empty means that the command line must be accepted; such rows stand beside a refused
        // neighbour to pin the exact limit.
        std::string error;
    };
    // The texts are compared whole, so a reworded message needs its row changed too. For the
    // ffmpeg limit, 8192x8064 drawn at twice the size is 16384x16128: (131072 + 1024) x (16128 +
    // 128) = 2147352576, just under 2^31 = 2147483648. Two more rows of output make the drawn
    // height 16132 and the product 2147880960, which is over.
    const std::vector<Case> cases = {
        {{}, "choose exactly one of --times, --video, --stats, --flashes"},
        {{"--size", "800", "--stats"},
         "bad size '800' (expected WxH, each 16 to 8192, e.g. 800x600)"},
        {{"--size", "0x600", "--stats"},
         "bad size '0x600' (expected WxH, each 16 to 8192, e.g. 800x600)"},
        {{"--size", "8194x64", "--stats"},
         "bad size '8194x64' (expected WxH, each 16 to 8192, e.g. 800x600)"},
        {{"--times", "1000"}, "--times needs --out DIR"},
        {{"--times", "10,-5", "--out", "d"}, "bad times '10,-5' (expected ms,ms,...)"},
        {{"--times", "a", "--out", "d"}, "bad times 'a' (expected ms,ms,...)"},
        {{"--stats", "--video", "a.mp4"},
         "choose exactly one of --times, --video, --stats, --flashes"},
        {{"--video", "a.mp4", "--fps", "120"}, "bad frame rate '120' (1 to 66)"},
        {{"--video"}, "missing value after --video"},
        {{"--frobnicate", "1"}, "unknown option --frobnicate"},
        {{"--stats", "stray"}, "unknown option stray"},
        {{"--stats", "--from", "5000", "--until", "100"}, "--until lies before --from"},
        {{"--video", "a.mp4", "--supersample", "5"}, "bad supersampling '5' (1 to 4)"},
        {{"--video", "a.mp4", "--supersample", "0"}, "bad supersampling '0' (1 to 4)"},
        {{"--size", "8192x6144", "--video", "a.mp4", "--supersample", "3"},
         "the supersampled size is over 16384 pixels"},
        // ffmpeg's raw frames: (8 W + 1024) (H + 128) must stay under 2^31.
        {{"--size", "8192x8064", "--video", "a.mkv", "--lossless", "--supersample", "2"}, ""},
        {{"--size", "8192x8066", "--video", "a.mkv", "--lossless", "--supersample", "2"},
         "ffmpeg cannot take a drawn picture of 16384x16132 (8192x8066 supersampled 2 times); "
         "draw a smaller one"},
        {{"--video", "a.mp4", "--crf", "52"},
         "bad quality '52' (H.264 CRF, 1 to 51; for lossless use --lossless)"},
        {{"--video", "a.mp4", "--crf", "0"},
         "bad quality '0' (H.264 CRF, 1 to 51; for lossless use --lossless)"},
        {{"--size", "321x240", "--video", "a.mp4"},
         "an H.264 video needs an even width and height"},
        {{"--times", "1000", "--out", "d", "--lossless"},
         "--lossless, --shutter and --supersample are for --video"},
        {{"--stats", "--shutter"}, "--lossless, --shutter and --supersample are for --video"},
        {{"--flashes", "--supersample", "2"},
         "--lossless, --shutter and --supersample are for --video"},
        {{"--flashes", "--stats"}, "choose exactly one of --times, --video, --stats, --flashes"},
        {{"--video", "a.mp4", "--part", "0/3"}, "bad part '0/3' (expected K/N, 1 <= K <= N)"},
        {{"--video", "a.mp4", "--part", "4/3"}, "bad part '4/3' (expected K/N, 1 <= K <= N)"},
        {{"--video", "a.mp4", "--part", "3"}, "bad part '3' (expected K/N, 1 <= K <= N)"},
        {{"--video", "a.mp4", "--part", "1/"}, "bad part '1/' (expected K/N, 1 <= K <= N)"},
        {{"--video", "a.mp4", "--part", "/2"}, "bad part '/2' (expected K/N, 1 <= K <= N)"},
        {{"--stats", "--part", "1/2"}, "--part is for --video"},
        {{"--join", "out.mp4"}, "--join needs the output and at least one part"},
        {{"--size", "64x48", "--join", "out.mp4", "p1.mp4"}, "--join takes no other options"},
        {{"--join", "", "p1.mp4"}, "the joined video's name is empty"},
        {{"--join", "out.mp4", "p1.mp4", ""}, "part 2 of the join is an empty name"},
        {{"--join", "out.webm", "p1.mp4"},
         "the joined video's name 'out.webm' must end in .mp4 (H.264 parts) or .mkv (--lossless "
         "parts)"},
        // Options that would do nothing in the mode given.
        {{"--times", "1000", "--out", "d", "--fps", "30"}, "--fps is for --video"},
        {{"--times", "1000", "--out", "d", "--crf", "20"}, "--crf is for --video"},
        {{"--stats", "--fps", "30"}, "--fps is for --video"},
        {{"--flashes", "--crf", "20"}, "--crf is for --video"},
        {{"--video", "a.mkv", "--lossless", "--crf", "20"},
         "--crf sets H.264's quality; a --lossless video has none"},
        {{"--video", "a.mp4", "--out", "d"}, "--out is for --times; --video names its file"},
        {{"--stats", "--out", "d"}, "--out is for --times"},
        // Repeated options: neither the first nor the last silently wins.
        {{"--size", "64x48", "--size", "128x96", "--stats"}, "--size given twice"},
        {{"--stats", "--from", "0", "--from", "10"}, "--from given twice"},
        {{"--video", "a.mkv", "--lossless", "--lossless"}, "--lossless given twice"},
        {{"--times", "1", "--times", "2", "--out", "d"}, "--times given twice"},
        // Times outside the range drawn.
        {{"--times", "1000", "--from", "2000", "--out", "d"},
         "--times 1000 lies before --from 2000: frames before the start are not drawn"},
        {{"--from", "2000", "--times", "1000,3000", "--out", "d"},
         "--times 1000 lies before --from 2000: frames before the start are not drawn"},
        {{"--times", "5000", "--until", "1000", "--out", "d"},
         "--times 5000 lies after --until 1000"},
        {{"--times", "1000", "--from", "1000", "--until", "1000", "--out", "d"}, ""},
        // Names: empty, too long for the temporary name, and the container's extension.
        {{"--video", ""}, "--video is empty"},
        {{"--times", "1", "--out", ""}, "--out names no folder (it is empty)"},
        {{"--video", "dir/"}, "--video 'dir/' names a folder, not a file"},
        {{"--video", tooLong.c_str()},
         "--video has a file name of 201 bytes; at most 200 leave room for its temporary name"},
        {{"--video", fits.c_str()}, ""},
        {{"--video", "a.mkv"},
         "--video 'a.mkv' ends in .mkv, but an H.264 video is MP4: name it .mp4, or add "
         "--lossless"},
        {{"--video", "a.mp4", "--lossless"},
         "--video 'a.mp4' ends in .mp4, but --lossless writes Matroska: name it .mkv"},
        {{"--video", "a.MKV", "--lossless"}, ""},
        {{"--video", "a"}, "--video 'a' must end in .mp4 (H.264) or .mkv (--lossless)"},
        {{"--video", "a.mp4.tmp"},
         "--video 'a.mp4.tmp' must end in .mp4 (H.264) or .mkv (--lossless)"},
    };
    for (const Case& c : cases) {
        CaptureOptions o;
        std::string error;
        const bool parsed = Parse(c.args, o, error);
        // The row without arguments has no first element to read, so it gets a label of its own.
        // Rows that begin with the same option share a label, and the error text tells them apart.
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        // Success and an empty error must go together: a refusal without a reason fails here, and
        // so does an accepted line that leaves a message behind.
        EXPECT_EQ(parsed, c.error.empty()) << line;
        EXPECT_EQ(error, c.error) << line;
    }
}

TEST(CaptureOptions, HelpAndVersionWhateverElseIsGiven) {
    struct Case {
        std::vector<const char*> args;
        CaptureMode mode;
    };
    // The last two rows would be refused without their final option: an .mkv name needs
    // --lossless, and a CRF of 0 is out of range. Help and version must win over such errors even
    // when they come after them.
    for (const Case& c : std::vector<Case>{{{"--help"}, CaptureMode::Help},
                                           {{"-h"}, CaptureMode::Help},
                                           {{"--version"}, CaptureMode::Version},
                                           {{"--video", "a.mkv", "-h"}, CaptureMode::Help},
                                           {{"--crf", "0", "--version"}, CaptureMode::Version}}) {
        CaptureOptions o;
        std::string error;
        EXPECT_TRUE(Parse(c.args, o, error)) << error;
        // The deciding option is the last one in each row, so it serves as the label.
        EXPECT_EQ(o.mode, c.mode) << c.args.back();
    }
}

// Neither time is a multiple of 15, and both must come back as typed: parsing doesn't round a
// range to the steps.
TEST(CaptureOptions, PartOfThePresentation) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--video", "v.mp4", "--from", "106100", "--until", "110000"}, o, error));
    EXPECT_EQ(o.from, 106100);
    EXPECT_EQ(o.until, 110000);
}

// A video frame shows the last 15 ms step at or before its exact time, so the motion runs
// 66 2/3 steps per second of music at any frame rate, without drift.
TEST(CaptureOptions, VideoFramesShowTheLastStepAtOrBeforeThem) {
    // StepShowing returns the number of a step, not its time: step 10 is the one at 150 ms.
    EXPECT_EQ(StepShowing(VideoFrameMs(0, 60)), 0);
    EXPECT_EQ(StepShowing(VideoFrameMs(1, 60)), 1);  // 16.7 ms: the step at 15
    EXPECT_EQ(StepShowing(VideoFrameMs(9, 60)), 10); // 150 ms exactly: the step at 150
    EXPECT_EQ(StepShowing(VideoFrameMs(8, 60)), 8);  // 133.3 ms: the step at 120
    EXPECT_EQ(StepShowing(VideoFrameMs(3, 30)), 6);  // 100 ms: the step at 90
    // At 66 frames a second a frame lasts 15.15 ms, barely longer than a step, so the rates here
    // reach up to the highest that --fps accepts.
    for (int32_t fps : {25, 30, 50, 60, 66}) {
        // Over a 300 s show the steps shown keep to the music's time to within one step.
        const int64_t frames = 300LL * fps;
        // 300 s are 300000 ms, and 300000 / 15 = 20000 at any rate. An error that built up from
        // frame to frame would show here.
        EXPECT_EQ(StepShowing(VideoFrameMs(frames, fps)), 20000) << fps;
        for (int64_t n = 1; n <= frames; ++n) {
            const int64_t step = StepShowing(VideoFrameMs(n, fps));
            // Both sides are multiplied by fps to stay in whole numbers, since a frame's time n x
            // 1000 / fps is often a fraction. For frame 1 at 60 fps the step is 1: 1 x 15 x 60 =
            // 900 is at most 1000, and the next step's 1800 is above it. ASSERT stops at the first
            // bad frame instead of reporting thousands.
            ASSERT_LE(step * 15 * fps, n * 1000) << fps << " fps, frame " << n;
            ASSERT_GT((step + 1) * 15 * fps, n * 1000) << fps << " fps, frame " << n;
        }
    }
}

// A time that falls exactly on a frame gives that frame, not the next: 106100 ms x 60 / 1000 is
// 6366 with nothing left over. Any other time rounds up.
TEST(CaptureOptions, FirstVideoFrameAtOrAfter) {
    EXPECT_EQ(FirstVideoFrameAt(0, 60), 0);
    EXPECT_EQ(FirstVideoFrameAt(1, 60), 1);
    EXPECT_EQ(FirstVideoFrameAt(1000, 60), 60); // exactly a frame time
    EXPECT_EQ(FirstVideoFrameAt(106100, 60), 6366);
    EXPECT_EQ(FirstVideoFrameAt(17, 60), 2); // frame 1 is at 16.7 ms, before 17
}

// A range that draws nothing is refused in every mode, before any file is touched; the last
// step (306105 ms, the first at or after the end) still draws.
TEST(CaptureOptions, RangesWithNothingToDraw) {
    struct Case {
        std::vector<const char*> args;
        bool draws;
    };
    // Parse accepts all of these lines; only RangeHasFrames turns some down. One time past the
    // last step is enough to refuse a whole --times list, even though 1000 could be drawn. At 25
    // fps frames are 40 ms apart, so a start at 306081 has to wait for 306120, which is beyond the
    // last step.
    const std::vector<Case> cases = {
        {{"--stats", "--from", "306105"}, true},
        {{"--stats", "--from", "306106"}, false},
        {{"--flashes", "--from", "999999"}, false},
        {{"--times", "306105", "--out", "d"}, true},
        {{"--times", "1000,306106", "--out", "d"}, false},
        {{"--from", "306106", "--times", "306110", "--out", "d"}, false},
        {{"--video", "v.mp4", "--from", "306105"}, true},
        {{"--video", "v.mp4", "--from", "999999"}, false},
        {{"--video", "v.mp4", "--fps", "25", "--from", "306080"}, true},  // shows step 306075
        {{"--video", "v.mp4", "--fps", "25", "--from", "306081"}, false}, // next: 306120
    };
    for (const Case& c : cases) {
        CaptureOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        // The label reads the third argument, so a row added to this table needs at least three.
        EXPECT_EQ(RangeHasFrames(o, error), c.draws) << c.args[0] << " " << c.args[2];
        EXPECT_EQ(error.empty(), c.draws) << error;
    }
}

TEST(CaptureOptions, VideoQualitySettings) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--video", "v.mp4"}, o, error));
    // These are the values a video gets when the command line says nothing about quality.
    EXPECT_EQ(o.crf, 17);
    EXPECT_EQ(o.supersample, 1);
    EXPECT_FALSE(o.lossless);
    CaptureOptions s;
    // Doubled, the picture is 5760x4320, well inside the size limits, so the three video options
    // can be tested together.
    ASSERT_TRUE(Parse({"--size", "2880x2160", "--video", "v.mkv", "--lossless", "--supersample",
                       "2", "--shutter"},
                      s, error))
        << error;
    EXPECT_TRUE(s.lossless);
    EXPECT_TRUE(s.shutter);
    EXPECT_EQ(s.supersample, 2);
    CaptureOptions q;
    // 1 is the lowest CRF accepted; the refusal table has 0 and 52 just outside the range.
    ASSERT_TRUE(Parse({"--video", "v.mp4", "--crf", "1"}, q, error)) << error;
    EXPECT_EQ(q.crf, 1);
}

TEST(CaptureOptions, PartsAndJoin) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--video", "p.mkv", "--lossless", "--part", "7/7"}, o, error)) << error;
    // K may equal N: parts count from 1, so 7/7 is the last of seven.
    EXPECT_EQ(o.part, 7);
    EXPECT_EQ(o.parts, 7);
    CaptureOptions j;
    // Everything after --join is a path, even what looks like an option.
    ASSERT_TRUE(Parse({"--join", "out.mp4", "--size", "b.mp4"}, j, error)) << error;
    EXPECT_EQ(j.mode, CaptureMode::Join);
    // The output comes first and the parts follow in the order given. The same --size placed
    // before --join counts as an option and is refused.
    EXPECT_EQ(j.joinPaths, (std::vector<std::string>{"out.mp4", "--size", "b.mp4"}));
}

// The parts of a range are contiguous, in order, cover it exactly, and differ by one frame at
// most; with more parts than frames some are empty, and such a part is refused.
TEST(CaptureOptions, PartsCoverTheRangeExactly) {
    struct Case {
        int64_t first, last;
        int32_t n;
    };
    // The rows include an even split, a single frame, as many parts as frames, and three frames in
    // five parts. The 121 frames from 6360 to 6480 in seven parts can only make parts of 17 and
    // 18.
    for (const Case& c : std::vector<Case>{{0, 120, 1},
                                           {0, 120, 2},
                                           {6360, 6480, 7},
                                           {5, 5, 1},
                                           {0, 9, 10},
                                           {0, 18367, 3},
                                           {0, 2, 5}}) {
        int64_t next = c.first, smallest = INT64_MAX, largest = 0;
        for (int32_t k = 1; k <= c.n; ++k) {
            int64_t begin = 0, end = 0;
            PartFrames(c.first, c.last, k, c.n, begin, end);
            // Each part must begin right after the one before it, which rules out gaps and
            // overlaps. An empty part has its end one before its begin, so the next expected frame
            // stays where it was and its size counts as 0.
            EXPECT_EQ(begin, next) << k << "/" << c.n;
            next = end + 1;
            smallest = std::min(smallest, end - begin + 1);
            largest = std::max(largest, end - begin + 1);
        }
        // Together with the check on each beginning, this proves that the parts end exactly at the
        // range's last frame.
        EXPECT_EQ(next, c.last + 1) << c.n;
        EXPECT_LE(largest - smallest, 1) << c.n;
    }
    CaptureOptions o;
    std::string error;
    // Parsing succeeds, because the lack of frames shows only once the range is divided. The first
    // part is the empty one here, so the spare frames do not simply go to the earliest parts.
    ASSERT_TRUE(Parse({"--video", "p.mp4", "--from", "1000", "--until", "1050", "--part", "1/5"}, o,
                      error));
    EXPECT_FALSE(RangeHasFrames(o, error)); // four frames (60 to 63) in five parts
    EXPECT_NE(error.find("no frames"), std::string::npos) << error;
}

// With chunks, every part begins where a chunk does, counted from the range's first frame; the
// last chunk may be short, and a part without a whole chunk is empty.
TEST(CaptureOptions, PartsBeginOnChunks) {
    struct Case {
        int64_t first, last, chunk;
        int32_t k, n;
        int64_t begin, end;
    };
    // Frames 120 to 360 are 241, so eight chunks of 30 and a ninth of one frame. In two parts, the
    // first takes four chunks, 120 to 239, and the second takes the other five. The seventh of
    // seven holds the chunk at 330 and the single frame 360. In the last row two chunks are shared
    // by three parts; the first gets none, and its end of -1 lies one before its begin.
    for (const Case& c : std::vector<Case>{{120, 360, 30, 1, 1, 120, 360},
                                           {120, 360, 30, 1, 2, 120, 239},
                                           {120, 360, 30, 2, 2, 240, 360},
                                           {120, 360, 30, 3, 7, 180, 209},
                                           {120, 360, 30, 7, 7, 330, 360},
                                           {0, 40, 30, 2, 2, 30, 40},
                                           {0, 40, 30, 1, 3, 0, -1}}) {
        int64_t begin = 0, end = 0;
        PartFrames(c.first, c.last, c.k, c.n, begin, end, c.chunk);
        EXPECT_EQ(begin, c.begin) << c.k << "/" << c.n;
        EXPECT_EQ(end, c.end) << c.k << "/" << c.n;
    }
    // With false, 30 frames at 60 fps last half a second, and at 1 fps, where that would be less
    // than a frame, the chunk is still one frame. With true, the results are the fewest frames
    // that last a whole number of ms: at 60 fps one frame is 16.7 ms and two are 33.3, but three
    // are exactly 50.
    EXPECT_EQ(ChunkFrames(60, false), 30);
    EXPECT_EQ(ChunkFrames(1, false), 1);
    EXPECT_EQ(ChunkFrames(60, true), 3); // 50 ms
    EXPECT_EQ(ChunkFrames(25, true), 1);
    EXPECT_EQ(ChunkFrames(66, true), 33); // 500 ms
}

// The range's frames: from the first at or after --from to the first at or after --until, or
// to the last the final step shows (at 60 fps, 306116.7 ms shows the step at 306105).
TEST(CaptureOptions, VideoFrameRange) {
    struct Case {
        std::vector<const char*> args;
        int64_t first, last;
    };
    // The frame at --until belongs to the range: 20000 ms at 30 fps is frame 600, which makes 601
    // frames. Without --until, 60 fps stops at 18367 because frame 18368, at 306133.3 ms, would
    // already show the step at 306120.
    for (const Case& c : std::vector<Case>{
             {{"--video", "v.mp4", "--until", "20000", "--fps", "30"}, 0, 600},
             {{"--video", "v.mp4", "--from", "106100", "--until", "110000"}, 6366, 6600},
             {{"--video", "v.mp4"}, 0, 18367},
             {{"--video", "v.mp4", "--fps", "25"}, 0, 7652}, // 306080 ms; 306120 is past
         }) {
        CaptureOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        int64_t first = 0, last = 0;
        VideoFrameRange(o, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(CaptureStats, ScenesAndPercentiles) {
    // SceneOf takes ms, and a scene owns its first ms: 12999 is still the opening and 13000 is
    // already the tiles.
    EXPECT_STREQ(SceneName(SceneOf(0)), "opening");
    EXPECT_STREQ(SceneName(SceneOf(12999)), "opening");
    EXPECT_STREQ(SceneName(SceneOf(13000)), "tiles");
    EXPECT_STREQ(SceneName(SceneOf(206809)), "ribbon");
    EXPECT_STREQ(SceneName(SceneOf(206810)), "plates");
    EXPECT_STREQ(SceneName(SceneOf(306100)), "finale");
    std::vector<double> v;
    // With the samples 1 to 100, percentile p must be p itself. The 50th is the sample 50, not the
    // 50.5 that averaging the two middle samples would give, and an empty list gives 0.
    for (int i = 1; i <= 100; ++i)
        v.push_back(i);
    EXPECT_EQ(Percentile(v, 50), 50);
    EXPECT_EQ(Percentile(v, 99), 99);
    EXPECT_EQ(Percentile({}, 99), 0);
}

} // namespace
