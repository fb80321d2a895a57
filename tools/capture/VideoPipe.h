// Raw frames piped to ffmpeg, muxed with the soundtrack.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct VideoFormat {
    int32_t width = 0, height = 0; // of the video
    int32_t supersample = 1;       // frames come at this many times the size
    int32_t fps = 60;
    int32_t crf = 17;
    bool lossless = false;
    std::vector<std::string> metadata; // KEY=VALUE tags of the file
};

// The ffmpeg command line of one encoder: frames from stdin into `outPath`, video alone. The path
// goes as a file: URL, so a leading '-' or a ':' is only a name.
std::vector<std::string> EncoderArguments(const VideoFormat& format, const std::string& outPath);

// The encoder's options for the sound alone, as the video's own: for muxing it later.
std::vector<std::string> AudioEncoder(bool lossless);
// The container's options (format, index first).
std::vector<std::string> Container(bool lossless);

struct VideoPipe {
    pid_t pid = -1;
    int fd = -1;
    int log = -1; // ffmpeg's standard error, kept to name the cause when it fails

    // Starts ffmpeg reading RGB frames from a pipe. No shell is involved, and ffmpeg runs in a
    // process group of its own: a Ctrl-C reaches this program, which ends ffmpeg itself.
    bool Open(const std::vector<std::string>& args, std::string& error);
    bool Write(const uint8_t* rgb, size_t bytes, std::string& error);
    // Closes the pipe and waits for ffmpeg; false when it failed.
    bool Close(std::string& error);
    // Ends ffmpeg at once; what it wrote is left to the caller to remove.
    void Abort();
};
