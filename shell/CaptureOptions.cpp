/*
 * Turns the capture tool's command line into a CaptureOptions, or into one line saying why it
 * cannot, and works out which frames the options ask for. ParseCaptureOptions checks each value
 * against its own limits, then Disagreement checks the options against one another; a --join line
 * goes to ParseJoin instead. For video, VideoFrameRange finds the frames, ChunkFrames the unit
 * they are cut in and PartFrames one part's share. RangeHasFrames combines these and relies on a
 * successful parse, as it divides by fps and reads the last of the times.
 */
#include "shell/CaptureOptions.h"

#include "shell/FrameSteps.h"
#include "shell/Program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <sstream>

namespace {

// Takes a whole decimal number from 0 to 100000000; `value` changes only on success. Text after
// the digits fails, as "12x" leaves `end` at the x. A number too big for long is clamped by strtol
// and then fails the upper limit, so the cast cannot overflow.
bool ParseInt(const std::string& text, int32_t& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < 0 || parsed > 100000000)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Splits at the first x, so "800x600x2" fails because "600x2" is not a number. The width may
// already be stored when the height is refused.
bool ParseSize(const std::string& text, CaptureOptions& options) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    return ParseInt(text.substr(0, x), options.width) &&
           ParseInt(text.substr(x + 1), options.height) && options.width >= 16 &&
           options.height >= 16 && options.width <= 8192 && options.height <= 8192;
}

// K counts from 1, so "4/4" is the last part and "0/4" is refused. Success leaves parts above 0,
// which is how later checks know that --part was given.
bool ParsePart(const std::string& text, CaptureOptions& options) {
    const size_t slash = text.find('/');
    return slash != std::string::npos && ParseInt(text.substr(0, slash), options.part) &&
           ParseInt(text.substr(slash + 1), options.parts) && options.part >= 1 &&
           options.part <= options.parts && options.parts <= 1000000;
}

// Leaves the times ascending and without repeats, so "30,10,30" becomes 10, 30; later code takes
// front() and back() as the earliest and latest. An empty item fails the list, except that a
// single trailing comma yields no item and passes.
bool ParseTimes(const std::string& text, std::vector<int32_t>& times) {
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int32_t t = 0;
        if (!ParseInt(item, t))
            return false;
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return !times.empty();
}

// The unsigned char parameter matters: tolower is undefined for negative values, which the bytes
// of a UTF-8 name can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The size test comes first because the subtraction would wrap round for a text shorter than the
// ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Why an output name cannot be written under its temporary name and then renamed; empty if
// it can. A folder's name is given with its last component checked the same way.
std::string NameProblem(const std::string& what, const std::string& path) {
    if (path.empty())
        return what + " is empty";
    if (path.back() == '/')
        return what + " '" + path + "' names a folder, not a file";
    const size_t slash = path.find_last_of('/');
    // The length of the last component: "out/a.mp4" gives 9 - 3 - 1 = 5. Without a slash the whole
    // path is the name.
    const size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    if (name > maxOutputName)
        return what + " has a file name of " + std::to_string(name) + " bytes; at most " +
               std::to_string(maxOutputName) + " leave room for its temporary name";
    if (path.size() > 3900)
        return what + " is a path of " + std::to_string(path.size()) + " bytes; at most 3900";
    return {};
}

// The container is chosen by the options; the name's extension must agree with it.
std::string ContainerProblem(const std::string& what, const std::string& path, bool lossless) {
    // Only the comparison ignores case, so OUT.MP4 passes; messages quote the name as it was
    // typed.
    const std::string lower = Lower(path);
    if (EndsWith(lower, ".mp4"))
        return lossless ? what + " '" + path +
                              "' ends in .mp4, but --lossless writes Matroska: name it .mkv"
                        : "";
    if (EndsWith(lower, ".mkv"))
        return lossless ? ""
                        : what + " '" + path + "' ends in .mkv, but an H.264 video is MP4: " +
                              "name it .mp4, or add --lossless";
    return what + " '" + path + "' must end in .mp4 (H.264) or .mkv (--lossless)";
}

// The drawn picture ffmpeg takes as raw frames: its image check refuses a picture whose
// padded row (8 bytes a pixel, plus 1024) times its padded height (plus 128) reaches 2^31.
bool FfmpegTakesPicture(int64_t width, int64_t height) {
    // Needs 64 bits: at 16384x16384 the product is 132096 * 16512 = 2181169152, past the limit and
    // past int32_t. That size passes the 16384 pixel check, so this test still has to refuse it.
    return (8 * width + 1024) * (height + 128) < 2147483647LL;
}

// The first check that fails on options that were all understood; empty when they agree.
std::string Disagreement(const CaptureOptions& o, const std::vector<std::string>& given) {
    // Asks whether an option was typed. The fields cannot tell, because "--fps 60" stores the same
    // value as the default.
    const auto has = [&given](const char* name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    const bool video = o.mode == CaptureMode::Video, frames = o.mode == CaptureMode::Frames;
    // Options that do not belong to the mode are reported first, then names, sizes and times, so
    // the message names the most basic mistake. Supersampling is still 1 outside video after this,
    // which the size checks below rely on.
    if (!video && (o.lossless || o.shutter || has("--supersample")))
        return "--lossless, --shutter and --supersample are for --video";
    if (!video && o.parts > 0)
        return "--part is for --video";
    if (!video && has("--fps"))
        return "--fps is for --video";
    if (!video && has("--crf"))
        return "--crf is for --video";
    if (o.lossless && has("--crf"))
        return "--crf sets H.264's quality; a --lossless video has none";
    // A start counts as given even when it is 0, and `until` is -1 unless set, so "--from 0" is
    // refused here too.
    if (!o.dimTablePath.empty() && (o.mode != CaptureMode::Flashes || o.fromGiven || o.until >= 0))
        return "--dim-table is for --flashes over the whole show";
    if (!frames && has("--out"))
        return "--out is for --times" + std::string(video ? "; --video names its file" : "");
    // An empty folder name can mean that --out is absent or that its value was empty, and each
    // gets its own message.
    if (frames && o.outDir.empty())
        return has("--out") ? "--out names no folder (it is empty)" : "--times needs --out DIR";
    if (frames) {
        const std::string problem = NameProblem("--out", o.outDir);
        // A folder may end in '/', which NameProblem reports as an error for files, so that report
        // is dropped here.
        if (!problem.empty() && o.outDir.back() != '/')
            return problem;
    }
    if (video) {
        // The extension is looked at only once the name itself can be used, so an empty name is
        // reported as empty and not as lacking .mp4.
        std::string problem = NameProblem("--video", o.videoPath);
        if (problem.empty())
            problem = ContainerProblem("--video", o.videoPath, o.lossless);
        if (!problem.empty())
            return problem;
    }
    // These are the sizes drawn, not written: 4096x4096 supersampled 4 times is 16384 on each side
    // and just passes the next check.
    const int64_t drawnWidth = static_cast<int64_t>(o.width) * o.supersample;
    const int64_t drawnHeight = static_cast<int64_t>(o.height) * o.supersample;
    if (drawnWidth > 16384 || drawnHeight > 16384)
        return "the supersampled size is over 16384 pixels";
    if (video && !FfmpegTakesPicture(drawnWidth, drawnHeight))
        return "ffmpeg cannot take a drawn picture of " + std::to_string(drawnWidth) + "x" +
               std::to_string(drawnHeight) + " (" + std::to_string(o.width) + "x" +
               std::to_string(o.height) + " supersampled " + std::to_string(o.supersample) +
               " times); draw a smaller one";
    // 4:2:0 video halves the colour planes.
    if (video && !o.lossless && (o.width % 2 || o.height % 2))
        return "an H.264 video needs an even width and height";
    // An `until` equal to `from` is allowed and still gives a frame, since the range ends with the
    // first frame at or after it.
    if (o.until >= 0 && o.until < o.from)
        return "--until lies before --from";
    // Frames mode is chosen only when ParseTimes succeeded, so `times` is not empty and its front
    // is the earliest.
    if (frames && o.fromGiven && o.times.front() < o.from)
        return "--times " + std::to_string(o.times.front()) + " lies before --from " +
               std::to_string(o.from) + ": frames before the start are not drawn";
    if (frames && o.until >= 0 && o.times.back() > o.until)
        return "--times " + std::to_string(o.times.back()) + " lies after --until " +
               std::to_string(o.until);
    return {};
}

// `i` is the index of --join itself. What follows it is taken as a path, even if it looks like an
// option: the output first, then the parts.
bool ParseJoin(int argc, const char* const* argv, int i, CaptureOptions& options,
               std::string& error) {
    options.joinPaths.assign(argv + i + 1, argv + argc);
    if (options.joinPaths.size() < 2) {
        error = "--join needs the output and at least one part";
        return false;
    }
    // Anything but 1 means that other arguments came before --join.
    if (i != 1) {
        error = "--join takes no other options";
        return false;
    }
    error = NameProblem("the joined video's name", options.joinPaths[0]);
    // Index 0 is the output, so k is also the part's number in the message. The loop stops at the
    // first problem and is skipped if the output's name already has one.
    for (size_t k = 1; error.empty() && k < options.joinPaths.size(); ++k)
        if (options.joinPaths[k].empty())
            error = "part " + std::to_string(k) + " of the join is an empty name";
    const std::string lower = Lower(options.joinPaths[0]);
    if (error.empty() && !EndsWith(lower, ".mp4") && !EndsWith(lower, ".mkv"))
        error = "the joined video's name '" + options.joinPaths[0] +
                "' must end in .mp4 (H.264 parts) or .mkv (--lossless parts)";
    options.mode = CaptureMode::Join;
    return error.empty();
}

} // namespace

const char* CaptureUsage() {
    return "usage: ostrel-capture --size WxH --times T1,T2,... --out DIR\n"
           "       ostrel-capture --size WxH --video OUT.mp4 [--fps 60] [--crf 17]\n"
           "                      [--supersample N] [--shutter] [--part K/N]\n"
           "       ostrel-capture --size WxH --video OUT.mkv --lossless [--fps 60]\n"
           "       ostrel-capture --join OUT PART1 PART2 ...\n"
           "       ostrel-capture --size WxH --stats\n"
           "       ostrel-capture --size WxH --flashes [--dim-table OUT.cpp]\n"
           "Any mode takes [--from MS] [--until MS] to draw only part of the presentation;\n"
           "the frames before --from are played without drawing, so every frame is the one\n"
           "a full run draws. Without --from, --times draws only the frames it writes.\n"
           "--part K/N writes the K-th of N runs of the range's video frames, without sound;\n"
           "--join checks the parts were made alike and cover the range, and writes the\n"
           "video with its soundtrack, the streams copied.\n"
           "Any drawing mode takes --dim-flashes: the show with \"Dim flashing lights\" on.\n"
           "The video's name ends in .mp4 (H.264) or .mkv (--lossless); a name that disagrees\n"
           "with the options is refused. Run it in the folder that holds data/. Times are in ms\n"
           "of the presentation. --help prints this, --version the version.\n";
}

// Works in two passes: the first looks only for help and version requests, the second reads the
// options in order. `options` is filled along the way and may be partly changed when the result is
// false, so it should be used only after true.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error) {
    bool haveTimes = false, haveVideo = false, haveStats = false, haveFlashes = false;
    std::vector<std::string> given;
    // Asked for the usage, whatever else is on the line (up to the join's paths).
    for (int i = 1; i < argc && std::string(argv[i]) != "--join"; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            // Returns before anything is checked, so a line with a bad size still gets its help.
            // Option values are looked at too: "--out --help" asks for the usage.
            options.mode = arg == "--version" ? CaptureMode::Version : CaptureMode::Help;
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--join")
            return ParseJoin(argc, argv, i, options, error);
        // `given` holds option names only, because values are stepped over further down. The value
        // in "--out --stats" is therefore a folder name and does not count as the option --stats.
        if (std::find(given.begin(), given.end(), arg) != given.end()) {
            error = arg + " given twice";
            return false;
        }
        given.push_back(arg);
        // Options without a value are those that find a bool to set here. A null pointer sends the
        // argument on to the options that take a value.
        bool* flag = arg == "--stats"      ? &haveStats
                     : arg == "--flashes"  ? &haveFlashes
                     : arg == "--lossless" ? &options.lossless
                     : arg == "--shutter"  ? &options.shutter
                                           : nullptr;
        if (arg == "--dim-flashes")
            flag = &options.dimFlashes;
        if (flag) {
            *flag = true;
            continue;
        }
        // Only names handled in the chain below get past this test, so that chain needs no final
        // else. A new option with a value has to be added in both places.
        if (arg.rfind("--", 0) != 0 ||
            (arg != "--size" && arg != "--times" && arg != "--from" && arg != "--until" &&
             arg != "--out" && arg != "--video" && arg != "--fps" && arg != "--crf" &&
             arg != "--supersample" && arg != "--part" && arg != "--dim-table")) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        const std::string value = argv[++i];
        // A good size fails this condition as well and runs on through the other branches, none of
        // which matches it.
        if (arg == "--size" && !ParseSize(value, options)) {
            error = "bad size '" + value + "' (expected WxH, each 16 to 8192, e.g. 800x600)";
            return false;
        } else if (arg == "--times") {
            haveTimes = ParseTimes(value, options.times);
            if (!haveTimes) {
                error = "bad times '" + value + "' (expected ms,ms,...)";
                return false;
            }
        } else if (arg == "--from") {
            // Recorded apart from the value, because "--from 0" equals the default but still asks
            // for every frame from the start.
            options.fromGiven = true;
            if (!ParseInt(value, options.from)) {
                error = "bad start time '" + value + "'";
                return false;
            }
        } else if (arg == "--until") {
            // ParseInt refuses negative numbers, so -1 cannot be typed and keeps its meaning of no
            // end.
            if (!ParseInt(value, options.until)) {
                error = "bad end time '" + value + "'";
                return false;
            }
        } else if (arg == "--dim-table") {
            options.dimTablePath = value;
        } else if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--video") {
            options.videoPath = value;
            haveVideo = true;
        } else if (arg == "--fps") {
            if (!ParseInt(value, options.fps) || options.fps < 1 || options.fps > 66) {
                error = "bad frame rate '" + value + "' (1 to 66)";
                return false;
            }
        } else if (arg == "--crf") {
            // 0 would be lossless, which the High profile cannot hold: x264 refuses it.
            if (!ParseInt(value, options.crf) || options.crf < 1 || options.crf > 51) {
                error =
                    "bad quality '" + value + "' (H.264 CRF, 1 to 51; for lossless use --lossless)";
                return false;
            }
        } else if (arg == "--supersample") {
            if (!ParseInt(value, options.supersample) || options.supersample < 1 ||
                options.supersample > 4) {
                error = "bad supersampling '" + value + "' (1 to 4)";
                return false;
            }
        } else if (arg == "--part") {
            if (!ParsePart(value, options)) {
                error = "bad part '" + value + "' (expected K/N, 1 <= K <= N)";
                return false;
            }
        }
    }
    // The bools add up as 0 or 1 each, so this refuses both a line with no mode and a line with
    // two.
    if (haveTimes + haveVideo + haveStats + haveFlashes != 1) {
        error = "choose exactly one of --times, --video, --stats, --flashes";
        return false;
    }
    options.mode = haveTimes   ? CaptureMode::Frames
                   : haveVideo ? CaptureMode::Video
                   : haveStats ? CaptureMode::Stats
                               : CaptureMode::Flashes;
    error = Disagreement(options, given);
    return error.empty();
}

// Rounds the end up to a multiple of the step: with steps of 15 ms, an end at 100 gives 105, and
// an end at 105 stays there.
int32_t LastStepTime() {
    return (presentationEnd + framePacing - 1) / framePacing * framePacing;
}

// At 60 frames a second, frames 1, 2 and 3 give 16, 33 and 50. The product is taken in 64 bits,
// and the division drops the fraction.
int32_t VideoFrameMs(int64_t frame, int32_t fps) {
    return static_cast<int32_t>(frame * 1000 / fps);
}

// Rounds up, so the frame never lies before `ms`. At 60 frames a second, 16 gives (960 + 999) /
// 1000 = 1, shown at 16.67 ms, while 17 gives 2. The cast is needed because the largest time
// accepted, times 66, does not fit in 32 bits.
int64_t FirstVideoFrameAt(int32_t ms, int32_t fps) {
    return (static_cast<int64_t>(ms) * fps + 999) / 1000;
}

void VideoFrameRange(const CaptureOptions& options, int64_t& first, int64_t& last) {
    first = FirstVideoFrameAt(options.from, options.fps);
    // The last step is drawn once, showing every frame up to the next step's time.
    const int64_t afterLast = LastStepTime() + framePacing;
    // The - 1 leaves out a frame that falls exactly on the end. With an end at 1000 ms and 60
    // frames a second, 59999 / 1000 gives 59, as frame 60 would lie at 1000 ms itself.
    last = (afterLast * options.fps - 1) / 1000;
    // The frame at or after `until` is still included. Taking the smaller value means a late
    // `until` cannot stretch the range past the presentation.
    if (options.until >= 0)
        last = std::min(last, FirstVideoFrameAt(options.until, options.fps));
}

void PartFrames(int64_t first, int64_t last, int32_t k, int32_t n, int64_t& begin, int64_t& end,
                int64_t chunk) {
    // Counts chunks rounded up, so a short last one is included: frames 0 to 99 in chunks of 30
    // give (99 + 30) / 30 = 4.
    const int64_t chunks = (last - first + chunk) / chunk;
    // Multiplying before dividing spreads the remainder over the parts. Four chunks in 3 parts are
    // cut at 4 * 1 / 3 = 1 and 4 * 2 / 3 = 2, giving frames 0-29, 30-59 and 60-99. A part's end
    // uses the same formula as the next part's begin, so there are no gaps or overlaps; change
    // both together.
    begin = first + chunks * (k - 1) / n * chunk;
    end = std::min(last, first + chunks * k / n * chunk - 1);
}

int64_t ChunkFrames(int32_t fps, bool lossless) {
    // Lossless at 60 gives 60 / 20 = 3 frames, exactly 50 ms; at 25 a single frame lasts 40 ms.
    // For H.264, 60 gives 30, and the max keeps 1 frame a second from giving a chunk of 0, by
    // which PartFrames would divide.
    return lossless ? fps / std::gcd(fps, 1000) : std::max(1, fps / 2);
}

// Compares the time of the first thing that has to be drawn with the last step. `first` starts as
// the plain start time and is replaced where the mode needs something later or more exact.
bool RangeHasFrames(const CaptureOptions& options, std::string& error) {
    const int32_t last = LastStepTime();
    int32_t first = options.from;
    if (options.mode == CaptureMode::Frames)
        first = std::max(first, options.times.back());
    else if (options.mode == CaptureMode::Video)
        first =
            StepShowing(VideoFrameMs(FirstVideoFrameAt(options.from, options.fps), options.fps)) *
            framePacing;
    // Skipped when the start is already too late, so that the message about the start is given and
    // not one about an empty part.
    if (first <= last && options.parts > 0) {
        int64_t begin = 0, end = 0, firstFrame = 0, lastFrame = 0;
        VideoFrameRange(options, firstFrame, lastFrame);
        const int64_t chunk = ChunkFrames(options.fps, options.lossless);
        PartFrames(firstFrame, lastFrame, options.part, options.parts, begin, end, chunk);
        // Happens when there are more parts than chunks: with 2 chunks in 3 parts, part 1 ends at
        // chunk 2 * 1 / 3 = 0, before its first frame. The message gives both counts so that a
        // smaller N can be chosen.
        if (begin > end) {
            error = "part " + std::to_string(options.part) + "/" + std::to_string(options.parts) +
                    " has no frames: the range holds " +
                    std::to_string(lastFrame - firstFrame + 1) + " in " +
                    std::to_string((lastFrame - firstFrame + chunk) / chunk) + " chunks of " +
                    std::to_string(chunk) + ", and a part begins where a chunk does";
            return false;
        }
    }
    if (first <= last)
        return true;
    error = "nothing to draw at or after " + std::to_string(first) +
            " ms: the last frame of the presentation is at " + std::to_string(last) + " ms";
    return false;
}
