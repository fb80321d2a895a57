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
    bool dimFlashes = false;            // the "Dim flashing lights" option on
    std::string dimTablePath;           // flashes mode: write the dimming table here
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
// Part k (1-based) of n of the frames first..last: contiguous, in order, made of whole chunks of
// `chunk` frames counted from `first` (the last chunk may be short), their counts differing by one
// at most. Empty (begin > end) when there are fewer chunks than parts.
void PartFrames(int64_t first, int64_t last, int32_t k, int32_t n, int64_t& begin, int64_t& end,
                int64_t chunk = 1);
// The frames of a chunk: a video is encoded in these, each on its own, so that its parts begin
// where a chunk does and join into the bytes of one run. One closed GOP of H.264 (half a second);
// for the lossless master, whose every frame is a key frame, the fewest frames lasting whole ms,
// the unit its container counts time in, so that a part's start is exact there.
int64_t ChunkFrames(int32_t fps, bool lossless);

// False with `error` set when the options ask for nothing the presentation draws (a start or a
// time after its last step).
bool RangeHasFrames(const CaptureOptions& options, std::string& error);
