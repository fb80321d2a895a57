#include "capture/VideoPipe.h"

#include "capture/Spawn.h"
#include "shell/CaptureOptions.h"
#include "capture/StopSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> Encoder(const VideoFormat& f) {
    if (f.lossless)
        // FFV1 keeps the RGB exactly (bgr0 is a reordering of the drawn bytes); every frame a
        // key frame, with slice checksums, as archives keep it. The audio is the decoded MP3,
        // losslessly at its own rate.
        return {"-c:v",
                "ffv1",
                "-level",
                "3",
                "-g",
                "1",
                "-slicecrc",
                "1",
                "-pix_fmt",
                "bgr0",
                "-color_primaries",
                "bt709",
                "-color_trc",
                "iec61966-2-1",
                "-colorspace",
                "rgb"};
    // What video sites ask for: H.264 High 4:2:0, BT.709 tagged, closed GOPs of half a
    // second, two B-frames, the index first, AAC-LC at 48 kHz. An encoder writes one GOP (its
    // chunk) and ends, so no rate control or look-ahead reaches across a GOP.
    const std::string gop = std::to_string(ChunkFrames(f.fps, false));
    return {"-c:v",
            "libx264",
            "-profile:v",
            "high",
            "-preset",
            "medium",
            "-crf",
            std::to_string(f.crf),
            "-g",
            gop,
            "-bf",
            "2",
            "-flags",
            "+cgop",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-colorspace",
            "bt709",
            "-color_range",
            "tv"};
}

// Scales a supersampled frame down by averaging each N x N block, then converts RGB to the
// BT.709 matrix the stream is tagged with.
std::string Filter(const VideoFormat& f) {
    std::string filter;
    if (f.supersample > 1)
        filter =
            "scale=" + std::to_string(f.width) + ":" + std::to_string(f.height) + ":flags=area";
    if (f.lossless)
        return filter;
    if (!filter.empty())
        filter += ",";
    return filter + "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,"
                    "format=yuv420p";
}

} // namespace

std::vector<std::string> AudioEncoder(bool lossless) {
    if (lossless)
        return {"-c:a", "flac"};
    return {"-c:a", "aac", "-profile:a", "aac_low", "-ar", "48000", "-b:a", "384k"};
}

std::vector<std::string> Container(bool lossless) {
    if (lossless)
        return {"-f", "matroska"};
    // use_metadata_tags keeps tags MP4 has no name for (a part's settings).
    return {"-movflags", "+faststart+use_metadata_tags", "-f", "mp4"};
}

std::vector<std::string> EncoderArguments(const VideoFormat& f, const std::string& outPath) {
    const std::string size =
        std::to_string(f.width * f.supersample) + "x" + std::to_string(f.height * f.supersample);
    std::vector<std::string> args = {"ffmpeg",     "-hide_banner",
                                     "-loglevel",  "error",
                                     "-nostdin",   "-y",
                                     "-f",         "rawvideo",
                                     "-pix_fmt",   "rgb24",
                                     "-s",         size,
                                     "-framerate", std::to_string(f.fps),
                                     "-i",         "pipe:0"};
    const std::string filter = Filter(f);
    if (!filter.empty())
        args.insert(args.end(), {"-vf", filter});
    for (const std::string& arg : Encoder(f))
        args.push_back(arg);
    for (const std::string& arg : Container(f.lossless))
        args.push_back(arg);
    args.push_back("file:" + outPath);
    return args;
}

bool VideoPipe::Open(const std::vector<std::string>& args, std::string& error) {
    log = ErrorLog();
    const int spawned = SpawnPiped(args, STDIN_FILENO, pid, fd, false, log);
    if (spawned == 0)
        return true;
    if (log >= 0)
        close(log);
    log = -1;
    error = spawned == ENOENT ? "ffmpeg not found: install the ffmpeg package"
                              : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
    return false;
}

bool VideoPipe::Write(const uint8_t* rgb, size_t bytes, std::string& error) {
    while (bytes > 0) {
        const ssize_t written = write(fd, rgb, bytes);
        if (written < 0 && errno == EINTR && StopSignal() == 0)
            continue;
        if (written < 0 && errno == EINTR) {
            error = "stopped by a signal";
            return false;
        }
        if (written <= 0) {
            // Its own message (a full disk, a folder made read-only) is the cause: it ends the
            // report, not the broken pipe.
            const int writeError = errno;
            std::string status;
            Close(status);
            error = "ffmpeg stopped reading frames: " +
                    (status.empty() ? std::string(std::strerror(writeError)) : status);
            return false;
        }
        rgb += written;
        bytes -= static_cast<size_t>(written);
    }
    return true;
}

bool VideoPipe::Close(std::string& error) {
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (pid < 0)
        return true;
    int status = 0;
    // Stopped while ffmpeg still writes (the index of a long video): end it now.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        if (StopSignal() != 0)
            kill(-pid, SIGKILL); // its group: what it started goes too
    pid = -1;
    const std::string said = PassOnErrors(log);
    log = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")" +
                (said.empty() ? "" : ": " + said);
        return false;
    }
    return true;
}

void VideoPipe::Abort() {
    if (pid >= 0)
        kill(-pid, SIGKILL); // its group: what it started goes too
    std::string ignored;
    Close(ignored);
}
