// Renders the presentation headless on a virtual clock: frames to PNG, a video through ffmpeg,
// or frame-time statistics per scene.
#include "capture/CaptureOptions.h"
#include "capture/CaptureStats.h"
#include "capture/VideoPipe.h"
#include "dialog/Settings.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"
#include "platform/FrameCapture.h"
#include "platform/GlApi.h"
#include "platform/Sound.h"
#include "shell/Program.h"

#include <SDL_stdinc.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

// The playback position stands still during a frame and jumps to the next frame's time as soon
// as the frame is done, so the pacing wait returns at once and every run gives the same frames.
struct VirtualClock : SoundClock {
    int32_t position = 0;
    int32_t Position() override { return position; }
};

struct Capture : FrameObserver {
    const CaptureOptions& options;
    VirtualClock clock;
    int64_t frame = 0;
    size_t nextTime = 0; // index into options.times
    VideoPipe video;
    CaptureStats stats;
    Clock::time_point lastFrameEnd;
    std::string error;

    explicit Capture(const CaptureOptions& o) : options(o) {}

    void FrameDrawn(int32_t t) override {
        if (options.mode == CaptureMode::Frames)
            SaveRequestedFrames(t);
        else if (options.mode == CaptureMode::Video)
            SendVideoFrame(t);
    }

    void FrameDone(int32_t t) override {
        if (options.mode == CaptureMode::Stats) {
            gl.glFinish();
            const Clock::time_point now = Clock::now();
            stats.Add(t, std::chrono::duration<double, std::milli>(now - lastFrameEnd).count());
            lastFrameEnd = now;
        }
        ++frame;
        clock.position = options.mode == CaptureMode::Video
                             ? options.from + VideoFrameTime(frame, options.fps)
                             : t + framePacing;
        if (!error.empty() || (options.until >= 0 && t >= options.until))
            SendDestroy();
    }

    void SaveRequestedFrames(int32_t t) {
        if (nextTime >= options.times.size() || options.times[nextTime] > t)
            return;
        const std::vector<uint8_t> rgb = ReadFrameRgb(displayWidth, displayHeight);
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
        const std::vector<uint8_t> rgb = ReadFrameRgb(displayWidth, displayHeight);
        if (error.empty() && !video.Write(rgb.data(), rgb.size(), error))
            return;
        ShowProgress(t);
    }

    void ShowProgress(int32_t t) const {
        if (frame % 15 != 0 && t < presentationEnd)
            return;
        const double done = std::min(1.0, t / static_cast<double>(presentationEnd));
        const int filled = static_cast<int>(done * 40);
        std::fprintf(stderr, "\r[%-40.*s] %3d%%  %6.1f s", filled,
                     "########################################", static_cast<int>(done * 100),
                     t / 1000.0);
        std::fflush(stderr);
    }
};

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
        !capture.video.Open(options.videoPath, DataPath("velmorath.mp3"), options.from,
                            options.width, options.height, options.fps, error))
        return Fail(error);

    BindPlatform();
    SetDefaultSettings();
    screenWidth = options.width;
    screenHeight = options.height;
    fullscreen = false;
    musicEnabled = false;
    StartUpAfterDialog();
    capture.clock.position = options.from;
    SetSoundClock(&capture.clock);
    frameObserver = &capture;
    capture.lastFrameEnd = Clock::now();
    capture.stats.startUpMs =
        std::chrono::duration<double, std::milli>(capture.lastFrameEnd - started).count();
    RunFrameLoop();
    frameObserver = nullptr;
    SetSoundClock(nullptr);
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
        capture.stats.Print(stdout, options.width, options.height, wall);
    }
    return 0;
}
