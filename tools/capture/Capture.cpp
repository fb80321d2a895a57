// Renders the presentation headless on a virtual clock: frames to PNG, a video through ffmpeg,
// frame-time statistics per scene, or a count of its flashes.
#include "capture/CaptureStats.h"
#include "capture/Chunks.h"
#include "capture/DimTable.h"
#include "capture/Flashes.h"
#include "capture/FramePng.h"
#include "capture/FrameSum.h"
#include "capture/Join.h"
#include "capture/SafeOutput.h"
#include "capture/StopSignal.h"
#include "capture/VideoPipe.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"
#include "shell/CaptureOptions.h"
#include "shell/CaptureSession.h"
#include "shell/FrameSteps.h"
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

// Serves the running modes from one playback: Draws picks the steps to draw, Drawn passes the
// picture to the mode at hand, Done takes the timing and ends the run. A failure inside Drawn is
// left in `error`, which Done reads to stop and Report turns into the exit status.
struct Capture : CaptureSession {
    const CaptureOptions& options;
    size_t nextTime = 0; // index into options.times
    // Stays -1 until something is drawn; Unmuted and the statistics read a negative value as
    // nothing drawn yet.
    int32_t firstDrawn = -1, lastDrawn = -1;
    int64_t nextVideoFrame = 0, videoFramesWritten = 0;
    int64_t lastVideoFrame = -1; // the last frame to write
    int64_t firstVideoStep = -1, lastVideoStep = -1;
    ChunkedVideo video;
    Soundtrack sound;                  // video mode: none for a part
    std::vector<std::string> metadata; // video mode: a part's tags
    FrameSum shutter;
    CaptureStats stats;
    FlashAnalysis flashes;
    Clock::time_point lastFrameEnd;
    Clock::time_point playStart; // the first frame, drawn or not
    std::string error;

    Clock::time_point started; // the program's start
    explicit Capture(const CaptureOptions& o, Clock::time_point start)
        : options(o), started(start) {}

    // The display is open and everything loaded: the frames start.
    void RunFrames(SoundClock& music) {
        if (options.mode == CaptureMode::Flashes)
            StartFlashAnalysis(flashes, displayWidth, displayHeight);
        playStart = lastFrameEnd = Clock::now();
        stats.startUpMs = std::chrono::duration<double, std::milli>(playStart - started).count();
        CaptureSession::RunFrames(music);
    }

    // The step video frame n shows: the last 15 ms step at or before its time.
    int64_t StepOf(int64_t n) const { return StepShowing(VideoFrameMs(n, options.fps)); }

    // Every run plays the 15 ms steps a full run plays; only which of them are drawn differs.
    bool Draws(int32_t t) const override {
        if (options.mode == CaptureMode::Video)
            return DrawsForVideo();
        if (t < options.from)
            return false;
        // Frames mode without --from draws just the first step at or after the next requested
        // time: for 100 ms that is the step at 105. nextTime moves forward alone, so options.times
        // has to be in ascending order.
        if (options.mode != CaptureMode::Frames || options.fromGiven)
            return true;
        return nextTime < options.times.size() && t >= options.times[nextTime];
    }

    // The step the next video frame shows; with the shutter, every step since the last one's.
    bool DrawsForVideo() const {
        // At 30 fps video frame 1 lies at 33.3 ms and shows step 2 (30 ms), frame 2 at 66.7 ms
        // shows step 4 (60 ms); with the shutter, frame 2 therefore draws steps 3 and 4. Frame 0
        // has no predecessor, and -1 lets step 0 in.
        const int64_t shows = StepOf(nextVideoFrame);
        if (!options.shutter)
            return frame == shows;
        const int64_t after = nextVideoFrame > 0 ? StepOf(nextVideoFrame - 1) : -1;
        return frame > after && frame <= shows;
    }

    void Unmuted() override {
        // Until the first drawing, the time since playStart is the cost of the steps played
        // undrawn. lastFrameEnd restarts below so that this stretch is not charged to the first
        // measured frame.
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
            SendVideoFrames(t);
        else if (options.mode == CaptureMode::Flashes)
            AddFlashFrame(flashes, ReadFrame().data(), t);
    }

    void Done(int32_t t) override {
        // Measures from the end of the previous measured frame, so whatever ran between the two
        // calls is included; skipped steps add no sample.
        if (options.mode == CaptureMode::Stats && lastDrawn == t) {
            const Clock::time_point now = Clock::now();
            stats.Add(t, std::chrono::duration<double, std::milli>(now - lastFrameEnd).count());
            lastFrameEnd = now;
        }
        if (StopSignal() != 0 || !error.empty() || (options.until >= 0 && t >= options.until))
            SendDestroy();
    }

    void SaveRequestedFrames(int32_t t) {
        if (nextTime >= options.times.size() || options.times[nextTime] > t)
            return;
        const std::vector<uint8_t> rgb = ReadFrame();
        // One picture can answer several times: 100 and 104 are both met by the step at 105, and
        // each gets a file named after the requested time, not the step.
        for (; nextTime < options.times.size() && options.times[nextTime] <= t; ++nextTime) {
            const std::string path =
                options.outDir + "/frame-" + std::to_string(options.times[nextTime]) + ".png";
            // Written under a temporary name and then published, so a failed write leaves no
            // half-written picture under the final name.
            const std::string temporary = TemporaryBeside(path);
            if (!WritePngRgb(temporary, rgb.data(), displayWidth, displayHeight, error)) {
                std::remove(temporary.c_str());
                return;
            }
            if (!Publish(temporary, path, error))
                return;
            std::fprintf(stderr, "%s (frame at %d ms)\n", path.c_str(), t);
        }
        if (nextTime >= options.times.size())
            SendDestroy();
    }

    // Writes every video frame that shows this step (one, below 66 2/3 fps).
    void SendVideoFrames(int32_t t) {
        std::vector<uint8_t> rgb = ReadFrame();
        // Steps between two video frames are just added to the sum; the one the frame shows
        // completes the average, which replaces the picture to be written.
        if (options.shutter) {
            AddFrame(shutter, rgb);
            if (frame < StepOf(nextVideoFrame))
                return;
            rgb = TakeAverage(shutter);
        }
        // Above 66 2/3 fps one step serves several video frames: at 120 fps frames 0 and 1 (0 and
        // 8.3 ms) both show step 0 and receive the same bytes.
        for (; error.empty() && StepOf(nextVideoFrame) == frame; ++nextVideoFrame) {
            if (!video.Write(rgb.data(), rgb.size(), error))
                return;
            if (firstVideoStep < 0)
                firstVideoStep = frame;
            lastVideoStep = frame;
            ++videoFramesWritten;
            if (nextVideoFrame >= lastVideoFrame)
                SendDestroy();
        }
        ShowProgress(t);
    }

    // Progress through the range played, not the whole presentation.
    void ShowProgress(int32_t t) const {
        const int32_t end =
            options.until >= 0 ? std::min(options.until, presentationEnd) : presentationEnd;
        if (videoFramesWritten % 15 != 0 && t < end)
            return;
        const double span = std::max(1, end - firstDrawn);
        const double done = std::clamp((t - firstDrawn) / span, 0.0, 1.0);
        const int filled = static_cast<int>(done * 40);
        std::fprintf(stderr, "\r[%-40.*s] %3d%%  %6.1f s", filled,
                     "########################################", static_cast<int>(done * 100),
                     t / 1000.0);
        std::fflush(stderr);
    }

    // The steps of 15 ms each video frame ran: the motion's speed against the music's.
    void ReportSteps() const {
        // Frames are consecutive, so the first is found by counting back from the next one. Frames
        // 0 to 30 at 30 fps span 1 s and steps 0 to 66, which prints 66.00 steps per second; a
        // single frame spans 0 s and prints 0.00.
        const int64_t firstFrame = nextVideoFrame - videoFramesWritten;
        const double seconds = (nextVideoFrame - 1 - firstFrame) / static_cast<double>(options.fps);
        const int64_t steps = lastVideoStep - firstVideoStep;
        std::fprintf(stderr,
                     "\n%lld video frames at %d fps; %lld steps run, %lld of them from the first "
                     "frame's to the last's over %.3f s of music: %.2f steps per second\n",
                     static_cast<long long>(videoFramesWritten), options.fps,
                     static_cast<long long>(frame), static_cast<long long>(steps), seconds,
                     seconds > 0 ? steps / seconds : 0.0);
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "ostrel-capture: %s\n", message.c_str());
    return 1;
}

// Refuses outputs that would overwrite an input, before any work.
std::string CheckOutputs(const CaptureOptions& options) {
    // An empty result means no objection. Video mode also tries the folder and clears stale
    // temporaries; Frames mode checks each file name and leaves the folder to main, which may
    // still have to create it.
    const std::vector<std::string> inputs = ProgramInputs();
    if (options.mode == CaptureMode::Video) {
        std::string problem = OutputProblem(options.videoPath, inputs, false);
        if (problem.empty() && !CanWriteBeside(options.videoPath, problem))
            return problem;
        if (problem.empty())
            RemoveStaleTemporaries(options.videoPath);
        return problem.empty() ? problem : "refusing to write " + problem;
    }
    if (options.mode != CaptureMode::Frames)
        return {};
    for (int32_t t : options.times) {
        const std::string problem =
            OutputProblem(options.outDir + "/frame-" + std::to_string(t) + ".png", inputs, true);
        if (!problem.empty())
            return "refusing to write " + problem;
    }
    return {};
}

bool StartVideo(Capture& capture, const std::string& temporary, std::string& error) {
    const CaptureOptions& o = capture.options;
    VideoFormat format;
    format.width = o.width;
    format.height = o.height;
    format.supersample = o.supersample;
    format.fps = o.fps;
    format.crf = o.crf;
    format.lossless = o.lossless;
    int64_t first = 0, last = 0;
    // The whole range, which a part then narrows in `capture`. first and last keep the whole one,
    // so the settings tag is the same for all parts of one video while the place tag tells them
    // apart.
    VideoFrameRange(o, first, last);
    capture.nextVideoFrame = first;
    capture.lastVideoFrame = last;
    if (o.parts > 0) {
        // A part is video alone, tagged so the join can check it; the join adds the sound.
        PartFrames(first, last, o.part, o.parts, capture.nextVideoFrame, capture.lastVideoFrame,
                   ChunkFrames(o.fps, o.lossless));
        capture.metadata = {
            std::string(settingsKey) + "=" + PartSettingsTag(format, o.shutter, first, last) +
                (o.dimFlashes ? " dim-flashes 1" : ""),
            std::string(placeKey) + "=" +
                PartPlaceTag(o.part, o.parts, capture.nextVideoFrame, capture.lastVideoFrame)};
    } else {
        // The soundtrack starts at the first frame's exact time, n / fps seconds, and lasts as
        // long as the frames: cut by its own length, not by where the encoders stop
        // (-shortest), a join's sound is this one's.
        char start[32], length[32];
        // Frames 90 to 149 at 30 fps give start 3.000000 and length 2.000000; the + 1 counts the
        // last frame's own duration.
        std::snprintf(start, sizeof start, "%.6f", static_cast<double>(first) / o.fps);
        std::snprintf(length, sizeof length, "%.6f", static_cast<double>(last - first + 1) / o.fps);
        capture.sound = {DataPath("velmorath.mp3"), start, length};
    }
    return capture.video.Start(format, temporary + ".chunks", error);
}

void Play(Capture& capture) {
    const CaptureOptions& o = capture.options;
    BindPlatform();
    Present(CaptureSettings(o.width * o.supersample, o.height * o.supersample, o.dimFlashes),
            capture);
}

// Completes the video: on success the temporary file replaces the target, otherwise it goes.
void FinishVideo(Capture& capture, const std::string& temporary) {
    if (StopSignal() != 0 || !capture.error.empty()) {
        capture.video.Abort();
        std::remove(temporary.c_str());
        return;
    }
    capture.ReportSteps();
    std::string error;
    // A part stops at its own last frame; the whole range ends with the presentation.
    if (capture.nextVideoFrame != capture.lastVideoFrame + 1) {
        // Frames written run up to nextVideoFrame - 1: with lastVideoFrame 299 the counter must
        // stand at 300. A run that ended early would otherwise be published as a complete video.
        capture.video.Abort();
        std::remove(temporary.c_str());
        capture.error = "wrote up to frame " + std::to_string(capture.nextVideoFrame - 1) +
                        ", expected to end at " + std::to_string(capture.lastVideoFrame);
        return;
    }
    // A signal can arrive during the mux although Finish succeeds; the file is dropped then too,
    // and since `error` may be empty, Report looks at the signal first.
    if (!capture.video.Finish(temporary, capture.sound, capture.metadata, error) ||
        StopSignal() != 0) {
        capture.error = error;
        std::remove(temporary.c_str());
        return;
    }
    Publish(temporary, capture.options.videoPath, capture.error);
}

int Report(Capture& capture, Clock::time_point started) {
    const CaptureOptions& options = capture.options;
    // Comes before the error check, because an interrupted run can leave an error as well and the
    // signal is the status to report. 128 plus the number is the shell convention, 130 for SIGINT.
    if (StopSignal() != 0) {
        std::fprintf(stderr, "\nostrel-capture: stopped by signal %d\n", StopSignal());
        return 128 + StopSignal();
    }
    if (!capture.error.empty())
        return Fail(capture.error);
    if (options.mode == CaptureMode::Frames && capture.nextTime < options.times.size())
        return Fail("no frame at or after " + std::to_string(options.times[capture.nextTime]) +
                    " ms: the presentation ends at " + std::to_string(presentationEnd) + " ms");
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (options.mode == CaptureMode::Stats)
        capture.stats.Print(stdout, options.width, options.height, wall, capture.firstDrawn,
                            capture.lastDrawn);
    if (options.mode == CaptureMode::Flashes)
        PrintFlashes(stdout, capture.flashes);
    if (!options.dimTablePath.empty()) {
        const std::string command = "ostrel-capture --size " + std::to_string(options.width) + "x" +
                                    std::to_string(options.height) + " --flashes --dim-table " +
                                    options.dimTablePath;
        const std::string text = DimSpansSource(MakeDimSpans(capture.flashes), command);
        std::string error;
        const std::string temporary = TemporaryBeside(options.dimTablePath);
        FILE* file = std::fopen(temporary.c_str(), "w");
        const bool written = file && std::fputs(text.c_str(), file) >= 0;
        // fputs may merely fill the buffer, so a full disk can first show up in fclose; its result
        // has to be checked before the table replaces the old one.
        if (file && std::fclose(file) != 0)
            return Fail("cannot write " + temporary);
        if (!written || !Publish(temporary, options.dimTablePath, error))
            return Fail(error.empty() ? "cannot write " + temporary : error);
    }
    return 0;
}

} // namespace

// Goes from cheap to costly: options, data, range and output checks all come before rendering. The
// exit status is 0 on success, 1 for a failure, 2 for bad options and 128 plus the signal number
// after a stop.
int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    CatchStopSignals();
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ostrel-capture: %s (--help for the usage)\n", error.c_str());
        return 2;
    }
    if (options.mode == CaptureMode::Help) {
        std::fputs(CaptureUsage(), stdout);
        return 0;
    }
    if (options.mode == CaptureMode::Version) {
        std::printf("ostrel-capture %s\n", OSTREL_VERSION);
        return 0;
    }
    // Comes after help and version, which thus work in any folder.
    if (!std::filesystem::exists(DataPath("velmorath.mp3")))
        return Fail("no data/ here: run it in the folder that holds data/ (the build folder)");
    if (options.mode == CaptureMode::Join) {
        // The first path is the join's output and the rest are its inputs; begin() + 1 relies on
        // the list not being empty.
        const std::vector<std::string> parts(options.joinPaths.begin() + 1,
                                             options.joinPaths.end());
        if (JoinParts(options.joinPaths[0], parts, DataPath("velmorath.mp3"), error))
            return 0;
        if (StopSignal() != 0)
            return 128 + StopSignal();
        return Fail(error);
    }
    if (!RangeHasFrames(options, error))
        return Fail(error);
    error = CheckOutputs(options);
    if (!error.empty())
        return Fail(error);
    // Follows CheckOutputs, so a refused run creates no folder. frame.png serves merely as a name
    // for trying the folder and finding stale temporaries.
    if (options.mode == CaptureMode::Frames) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec)
            return Fail("cannot create " + options.outDir + ": " + ec.message());
        const std::string first = options.outDir + "/frame.png";
        if (!CanWriteBeside(first, error))
            return Fail(error);
        RemoveStaleTemporaries(first);
    }
    // An encoder that exits early would otherwise kill this process by SIGPIPE on the next write;
    // with the signal ignored, the write returns an error and the clean-up runs.
    std::signal(SIGPIPE, SIG_IGN);
    // The last argument decides whether an existing variable wins: 0 keeps the user's value, 1
    // overrides it, here so that SDL does not install signal handlers in place of those from
    // CatchStopSignals. The variables have to be set before Play, where the display opens.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    SDL_setenv("OSTREL_QUIET_BOXES", "1", 0);

    Capture capture(options, started);
    const std::string temporary =
        options.mode == CaptureMode::Video ? TemporaryBeside(options.videoPath) : "";
    if (options.mode == CaptureMode::Video) {
        if (!StartVideo(capture, temporary, error))
            return Fail(error);
        std::fprintf(stderr, "writing %s (as %s until complete)\n", options.videoPath.c_str(),
                     temporary.c_str());
    }
    Play(capture);
    if (options.mode == CaptureMode::Video)
        FinishVideo(capture, temporary);
    return Report(capture, started);
}
