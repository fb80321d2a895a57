#include "capture/VideoPipe.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

bool VideoPipe::Open(const std::string& outPath, const std::string& audioPath, int32_t audioStartMs,
                     int32_t width, int32_t height, int32_t fps, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    const std::string audioStart = std::to_string(audioStartMs / 1000.0);
    const std::vector<std::string> args = {
        "ffmpeg",   "-hide_banner", "-loglevel", "error",   "-y",      "-f",        "rawvideo",
        "-pix_fmt", "rgb24",        "-s",        size,      "-r",      rate,        "-i",
        "-",        "-ss",          audioStart,  "-i",      audioPath, "-map",      "0:v",
        "-map",     "1:a",          "-c:v",      "libx264", "-preset", "veryfast",  "-pix_fmt",
        "yuv420p",  "-c:a",         "aac",       "-b:a",    "192k",    "-shortest", outPath};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        pid = -1;
        error = spawned == ENOENT ? "ffmpeg not found: install the ffmpeg package"
                                  : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
        return false;
    }
    fd = fds[1];
    return true;
}

bool VideoPipe::Write(const uint8_t* rgb, size_t bytes, std::string& error) {
    while (bytes > 0) {
        const ssize_t written = write(fd, rgb, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = "ffmpeg stopped reading frames";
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
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    return true;
}
