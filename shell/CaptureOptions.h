// Command line of the capture tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureMode { Frames, Video, Stats };

struct CaptureOptions {
    CaptureMode mode = CaptureMode::Frames;
    int32_t width = 800;
    int32_t height = 600;
    std::vector<int32_t> times; // ms, ascending (frames mode)
    std::string outDir;         // frames mode
    std::string videoPath;      // video mode
    int32_t fps = 60;           // video mode
    int32_t from = 0;           // frames before this ms are played without drawing
    bool fromGiven = false;     // --from given: draw every frame from there (frames mode)
    int32_t until = -1;         // stop after the first frame at or after this ms; -1: the end
};

// Parses argv; false with `error` set when the line is not understood.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error);

const char* CaptureUsage();

// Playback position of frame n at the given frame rate, rounded per frame so it never drifts.
int32_t VideoFrameTime(int64_t frame, int32_t fps);
