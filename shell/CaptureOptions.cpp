#include "shell/CaptureOptions.h"

#include <algorithm>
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
           "       ostrel-capture --size WxH --video OUT.mp4 [--fps 60]\n"
           "       ostrel-capture --size WxH --stats\n"
           "Any mode takes [--from MS] [--until MS] to draw only part of the presentation;\n"
           "the frames before --from are played without drawing, so every frame is the one\n"
           "a full run draws. Without --from, --times draws only the frames it writes.\n"
           "Run it in the folder that holds data/. Times are in ms of the presentation.\n";
}

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error) {
    bool haveTimes = false, haveVideo = false, haveStats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--stats") {
            haveStats = true;
            continue;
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
        } else if (arg != "--size") {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (haveTimes + haveVideo + haveStats != 1) {
        error = "choose exactly one of --times, --video, --stats";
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
                               : CaptureMode::Stats;
    return true;
}

int32_t VideoFrameTime(int64_t frame, int32_t fps) {
    return static_cast<int32_t>((frame * 1000 + fps / 2) / fps);
}
