// Raw frames piped to ffmpeg, muxed with the soundtrack.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

struct VideoPipe {
    pid_t pid = -1;
    int fd = -1;

    // Starts ffmpeg reading RGB frames of the given size from a pipe. No shell is involved:
    // the output path goes to ffmpeg as one argument.
    // The soundtrack starts `audioStartMs` into the file, where the first frame is.
    bool Open(const std::string& outPath, const std::string& audioPath, int32_t audioStartMs,
              int32_t width, int32_t height, int32_t fps, std::string& error);
    bool Write(const uint8_t* rgb, size_t bytes, std::string& error);
    // Closes the pipe and waits for ffmpeg; false when it failed.
    bool Close(std::string& error);
};
