#include "shell/CaptureOptions.h"

#include "shell/FrameSteps.h"
#include "shell/Program.h"

#include <algorithm>
#include <numeric>
#include <cstdlib>
#include <sstream>

namespace {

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

bool ParseSize(const std::string& text, CaptureOptions& options) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    return ParseInt(text.substr(0, x), options.width) &&
           ParseInt(text.substr(x + 1), options.height) && options.width >= 16 &&
           options.height >= 16 && options.width <= 8192 && options.height <= 8192;
}

bool ParsePart(const std::string& text, CaptureOptions& options) {
    const size_t slash = text.find('/');
    return slash != std::string::npos && ParseInt(text.substr(0, slash), options.part) &&
           ParseInt(text.substr(slash + 1), options.parts) && options.part >= 1 &&
           options.part <= options.parts && options.parts <= 1000000;
}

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
           "Run it in the folder that holds data/. Times are in ms of the presentation.\n";
}

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error) {
    bool haveTimes = false, haveVideo = false, haveStats = false, haveFlashes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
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
        if (arg == "--join") {
            options.joinPaths.assign(argv + i + 1, argv + argc);
            if (options.joinPaths.size() < 2) {
                error = "--join needs the output and at least one part";
                return false;
            }
            if (i != 1) {
                error = "--join takes no other options";
                return false;
            }
            options.mode = CaptureMode::Join;
            return true;
        }
        if (!hasValue) {
            error = "missing value after " + arg;
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--size" && !ParseSize(value, options)) {
            error = "bad size '" + value + "' (expected WxH, e.g. 800x600)";
            return false;
        } else if (arg == "--times") {
            haveTimes = ParseTimes(value, options.times);
            if (!haveTimes) {
                error = "bad times '" + value + "' (expected ms,ms,...)";
                return false;
            }
        } else if (arg == "--from") {
            options.fromGiven = true;
            if (!ParseInt(value, options.from)) {
                error = "bad start time '" + value + "'";
                return false;
            }
        } else if (arg == "--until") {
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
            if (!ParseInt(value, options.crf) || options.crf > 51) {
                error = "bad quality '" + value + "' (H.264 CRF, 0 to 51)";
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
        } else if (arg != "--size") {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (haveTimes + haveVideo + haveStats + haveFlashes != 1) {
        error = "choose exactly one of --times, --video, --stats, --flashes";
        return false;
    }
    if (!haveVideo && (options.lossless || options.shutter || options.supersample != 1)) {
        error = "--lossless, --shutter and --supersample are for --video";
        return false;
    }
    if (!options.dimTablePath.empty() &&
        (!haveFlashes || options.fromGiven || options.until >= 0)) {
        error = "--dim-table is for --flashes over the whole show";
        return false;
    }
    if (!haveVideo && options.parts > 0) {
        error = "--part is for --video";
        return false;
    }
    if (static_cast<int64_t>(options.width) * options.supersample > 16384 ||
        static_cast<int64_t>(options.height) * options.supersample > 16384) {
        error = "the supersampled size is over 16384 pixels";
        return false;
    }
    // 4:2:0 video halves the colour planes.
    if (haveVideo && !options.lossless && (options.width % 2 || options.height % 2)) {
        error = "an H.264 video needs an even width and height";
        return false;
    }
    if (options.until >= 0 && options.until < options.from) {
        error = "--until lies before --from";
        return false;
    }
    if (haveTimes && options.outDir.empty()) {
        error = "--times needs --out DIR";
        return false;
    }
    options.mode = haveTimes   ? CaptureMode::Frames
                   : haveVideo ? CaptureMode::Video
                   : haveStats ? CaptureMode::Stats
                               : CaptureMode::Flashes;
    return true;
}

int32_t LastStepTime() {
    return (presentationEnd + framePacing - 1) / framePacing * framePacing;
}

int32_t VideoFrameMs(int64_t frame, int32_t fps) {
    return static_cast<int32_t>(frame * 1000 / fps);
}

int64_t FirstVideoFrameAt(int32_t ms, int32_t fps) {
    return (static_cast<int64_t>(ms) * fps + 999) / 1000;
}

void VideoFrameRange(const CaptureOptions& options, int64_t& first, int64_t& last) {
    first = FirstVideoFrameAt(options.from, options.fps);
    // The last step is drawn once, showing every frame up to the next step's time.
    const int64_t afterLast = LastStepTime() + framePacing;
    last = (afterLast * options.fps - 1) / 1000;
    if (options.until >= 0)
        last = std::min(last, FirstVideoFrameAt(options.until, options.fps));
}

void PartFrames(int64_t first, int64_t last, int32_t k, int32_t n, int64_t& begin, int64_t& end,
                int64_t chunk) {
    const int64_t chunks = (last - first + chunk) / chunk;
    begin = first + chunks * (k - 1) / n * chunk;
    end = std::min(last, first + chunks * k / n * chunk - 1);
}

int64_t ChunkFrames(int32_t fps, bool lossless) {
    return lossless ? fps / std::gcd(fps, 1000) : std::max(1, fps / 2);
}

bool RangeHasFrames(const CaptureOptions& options, std::string& error) {
    const int32_t last = LastStepTime();
    int32_t first = options.from;
    if (options.mode == CaptureMode::Frames)
        first = std::max(first, options.times.back());
    else if (options.mode == CaptureMode::Video)
        first =
            StepShowing(VideoFrameMs(FirstVideoFrameAt(options.from, options.fps), options.fps)) *
            framePacing;
    if (first <= last && options.parts > 0) {
        int64_t begin = 0, end = 0, firstFrame = 0, lastFrame = 0;
        VideoFrameRange(options, firstFrame, lastFrame);
        const int64_t chunk = ChunkFrames(options.fps, options.lossless);
        PartFrames(firstFrame, lastFrame, options.part, options.parts, begin, end, chunk);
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
