// Records a sound server's source (a sink's monitor) as raw 16-bit stereo at 44100 Hz, and
// beside it when each block arrived on the monotonic clock: lines of "µs frames", the frames
// received so far when the block came. A monitor with a tiny fragment makes its sink render in
// tiny blocks, so a block arrives within a few ms of when the sink plays it.
// usage: ostrel_record_monitor SOURCE SECONDS OUT.raw OUT.stamps
// Ends after SECONDS, or at SIGTERM or SIGINT.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t rate = 44100;
constexpr uint32_t bytesPerFrame = 4;
constexpr uint32_t blockFrames = 64; // 1.5 ms

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE SECONDS OUT.raw OUT.stamps\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    std::FILE* raw = std::fopen(argv[3], "wb");
    std::FILE* stamps = std::fopen(argv[4], "w");
    if (!raw || !stamps) {
        std::perror("ostrel_record_monitor");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    const pa_sample_spec format{PA_SAMPLE_S16LE, rate, 2};
    // A large queue on the server so that a slow write here loses nothing.
    const pa_buffer_attr attributes{uint32_t(rate * bytesPerFrame * 30), uint32_t(-1), uint32_t(-1),
                                    uint32_t(-1), blockFrames * bytesPerFrame};
    int error = 0;
    pa_simple* source = pa_simple_new(nullptr, "ostrel_record_monitor", PA_STREAM_RECORD, argv[1],
                                      "Monitor", &format, nullptr, &attributes, &error);
    if (!source) {
        std::fprintf(stderr, "ostrel_record_monitor: %s\n", pa_strerror(error));
        return 1;
    }
    std::vector<uint8_t> block(blockFrames * bytesPerFrame);
    const int64_t endUs = NowUs() + int64_t(seconds * 1e6);
    int64_t frames = 0;
    while (!stopRequested && NowUs() < endUs) {
        if (pa_simple_read(source, block.data(), block.size(), &error) < 0) {
            std::fprintf(stderr, "ostrel_record_monitor: %s\n", pa_strerror(error));
            break;
        }
        const int64_t us = NowUs();
        frames += blockFrames;
        std::fwrite(block.data(), 1, block.size(), raw);
        std::fprintf(stamps, "%lld %lld\n", static_cast<long long>(us),
                     static_cast<long long>(frames));
    }
    pa_simple_free(source);
    const bool written = std::fclose(raw) == 0 && std::fclose(stamps) == 0;
    return written ? 0 : 1;
}
