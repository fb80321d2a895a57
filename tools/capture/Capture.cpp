// Renders the presentation headless on a virtual clock: frames to PNG, a video through ffmpeg,
// or frame-time statistics per scene.
#include "capture/CaptureStats.h"
#include "capture/FramePng.h"
#include "capture/VideoPipe.h"
#include "dialog/Settings.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"
#include "shell/CaptureOptions.h"
#include "shell/CaptureSession.h"
#include "shell/Program.h"

#include <SDL_stdinc.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

struct Capture : CaptureSession {
    const CaptureOptions& options;
    size_t nextTime = 0; // index into options.times
    int32_t firstDrawn = -1, lastDrawn = -1;
    VideoPipe video;
    CaptureStats stats;
    Clock::time_point lastFrameEnd;
    Clock::time_point playStart; // the first frame, drawn or not
    std::string error;

    explicit Capture(const CaptureOptions& o) : options(o) {}

    // Every run plays the frames a full run plays, at the same positions: every 15 ms from 0,
    // or the video's frame times. Only which of them are drawn differs.
    int32_t FrameTime(int64_t n) const override {
        return options.mode == CaptureMode::Video ? VideoFrameTime(n, options.fps)
                                                  : CaptureSession::FrameTime(n);
    }

    // Frames from --from on are drawn; without --from, --times draws only the frames it writes.
    bool Draws(int32_t t) const override {
        if (t < options.from)
            return false;
        if (options.mode != CaptureMode::Frames || options.fromGiven)
            return true;
        return nextTime < options.times.size() && t >= options.times[nextTime];
    }

    void Unmuted() override {
        if (firstDrawn < 0)
            stats.playedWithoutDrawingMs =
                std::chrono::duration<double, std::milli>(Clock::now() - playStart).count();
        lastFrameEnd = Clock::now();
    }

    void Drawn(int32_t t) override {
        if (firstDrawn < 0)
            firstDrawn = t;
        lastDrawn = t;
        if (options.mode == CaptureMode::Frames)
            SaveRequestedFrames(t);
        else if (options.mode == CaptureMode::Video)
            SendVideoFrame(t);
    }

    void Done(int32_t t) override {
        if (options.mode == CaptureMode::Stats && lastDrawn == t) {
            const Clock::time_point now = Clock::now();
            stats.Add(t, std::chrono::duration<double, std::milli>(now - lastFrameEnd).count());
            lastFrameEnd = now;
        }
        if (!error.empty() || (options.until >= 0 && t >= options.until))
            SendDestroy();
    }

    void SaveRequestedFrames(int32_t t) {
        if (nextTime >= options.times.size() || options.times[nextTime] > t)
            return;
        const std::vector<uint8_t> rgb = ReadFrame();
        for (; nextTime < options.times.size() && options.times[nextTime] <= t; ++nextTime) {
            const std::string path =
                options.outDir + "/frame-" + std::to_string(options.times[nextTime]) + ".png";
            if (!WritePngRgb(path, rgb.data(), displayWidth, displayHeight, error))
                return;
            std::fprintf(stderr, "%s (frame at %d ms)\n", path.c_str(), t);
        }
        if (nextTime >= options.times.size())
            SendDestroy();
    }

    void SendVideoFrame(int32_t t) {
        const std::vector<uint8_t> rgb = ReadFrame();
        if (error.empty() && !video.Write(rgb.data(), rgb.size(), error))
            return;
        ShowProgress(t);
    }

    // Progress through the range played, not the whole presentation.
    void ShowProgress(int32_t t) const {
        const int32_t end =
            options.until >= 0 ? std::min(options.until, presentationEnd) : presentationEnd;
        if (frame % 15 != 0 && t < end)
            return;
        const double span = std::max(1, end - firstDrawn);
        const double done = std::clamp((t - firstDrawn) / span, 0.0, 1.0);
        const int filled = static_cast<int>(done * 40);
        std::fprintf(stderr, "\r[%-40.*s] %3d%%  %6.1f s", filled,
                     "########################################", static_cast<int>(done * 100),
                     t / 1000.0);
        std::fflush(stderr);
    }
};

// The first video frame at or after `from`: the soundtrack of the clip starts there.
int32_t FirstVideoFrameTime(int32_t from, int32_t fps) {
    int64_t n = static_cast<int64_t>(from) * fps / 1000;
    while (n > 0 && VideoFrameTime(n - 1, fps) >= from)
        --n;
    while (VideoFrameTime(n, fps) < from)
        ++n;
    return VideoFrameTime(n, fps);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ostrel-capture: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ostrel-capture: %s\n%s", error.c_str(), CaptureUsage());
        return 2;
    }
    if (!std::filesystem::exists(DataPath("velmorath.mp3")))
        return Fail("no data/ here: run it in the folder that holds data/ (the build folder)");
    if (options.mode == CaptureMode::Frames) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec)
            return Fail("cannot create " + options.outDir + ": " + ec.message());
    }
    std::signal(SIGPIPE, SIG_IGN);
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("OSTREL_QUIET_BOXES", "1", 0);

    Capture capture(options);
    if (options.mode == CaptureMode::Video &&
        !capture.video.Open(options.videoPath, DataPath("velmorath.mp3"),
                            FirstVideoFrameTime(options.from, options.fps), options.width,
                            options.height, options.fps, error))
        return Fail(error);

    BindPlatform();
    SetDefaultSettings();
    screenWidth = options.width;
    screenHeight = options.height;
    fullscreen = false;
    musicEnabled = false;
    StartUpAfterDialog();
    capture.playStart = capture.lastFrameEnd = Clock::now();
    capture.stats.startUpMs =
        std::chrono::duration<double, std::milli>(capture.playStart - started).count();
    capture.Begin();
    RunFrameLoop();
    capture.End();
    Shutdown();

    if (options.mode == CaptureMode::Video) {
        std::fprintf(stderr, "\n");
        std::string closeError;
        if (!capture.video.Close(closeError) && capture.error.empty())
            capture.error = closeError;
    }
    if (!capture.error.empty())
        return Fail(capture.error);
    if (options.mode == CaptureMode::Frames && capture.nextTime < options.times.size())
        return Fail("no frame at or after " + std::to_string(options.times[capture.nextTime]) +
                    " ms: the presentation ends at " + std::to_string(presentationEnd) + " ms");
    if (options.mode == CaptureMode::Stats) {
        const double wall =
            std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        capture.stats.Print(stdout, options.width, options.height, wall, capture.firstDrawn,
                            capture.lastDrawn);
    }
    return 0;
}
