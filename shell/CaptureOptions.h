// Command line of the capture tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureMode { Frames, Video, Stats, Flashes, Join, Help, Version };

struct CaptureOptions {
    CaptureMode mode = CaptureMode::Frames;
    int32_t width = 800;
    int32_t height = 600;
    std::vector<int32_t> times;  // ms, ascending (frames mode)
    std::string outDir;          // frames mode
    std::string videoPath;       // video mode
    int32_t fps = 60;            // video mode
    int32_t crf = 17;            // video mode: H.264 quality, lower is better
    bool lossless = false;       // video mode: FFV1 in Matroska
    int32_t supersample = 1;     // video mode: drawn at this many times the size
    bool shutter = false;        // video mode: every step of a frame's interval, averaged
    int32_t from = 0;            // frames before this ms are played without drawing
    bool fromGiven = false;      // --from given: draw every frame from there (frames mode)
    int32_t until = -1;          // stop after the first frame at or after this ms; -1: the end
    int32_t part = 0, parts = 0; // video mode: part K of N of the range's frames; 0: whole
    std::vector<std::string> joinPaths; // join mode: the output, then the parts
};

// The longest file name an output may have: its temporary name adds a suffix (the run's host,
// cut to 32 bytes, and pid) and must still fit the file system's 255 bytes.
inline constexpr size_t maxOutputName = 200;

// Parses argv; false with `error` set, one line, when the line is not understood or asks for
// something that cannot be made, before any work.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error);

const char* CaptureUsage();

// The time of the last 15 ms step the presentation runs: the first at or after its end.
int32_t LastStepTime();

// Video frame n shows the music at n * 1000 / fps ms exactly; this is that time rounded down,
// the ms the frame's step is chosen by.
int32_t VideoFrameMs(int64_t frame, int32_t fps);
// The first video frame at or after `ms`.
int64_t FirstVideoFrameAt(int32_t ms, int32_t fps);

// The video frames the options' range holds, first and last (inclusive).
void VideoFrameRange(const CaptureOptions& options, int64_t& first, int64_t& last);
// Part k (1-based) of n of the frames first..last: contiguous, in order, sizes differing by one
// at most. Empty (begin > end) when there are fewer frames than parts.
void PartFrames(int64_t first, int64_t last, int32_t k, int32_t n, int64_t& begin, int64_t& end);

// False with `error` set when the options ask for nothing the presentation draws (a start or a
// time after its last step).
bool RangeHasFrames(const CaptureOptions& options, std::string& error);
