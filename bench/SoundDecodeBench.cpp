// What the music's decoding costs at the start: the decode-ahead ring's first second against
// decoding the whole 306 s track up front (the ring read out as fast as it fills), on the
// build's data/velmorath.mp3. Opening includes the scan of the frame headers for the length.
#include "platform/Sound.h"
#include "platform/SoundDecodeAhead.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string soundtrack = std::string(OSTREL_DATA_DIR) + "/velmorath.mp3";

SoundDecodeAhead* OpenSoundtrack(benchmark::State& state) {
    SoundDecodeAhead* decoder = nullptr;
    if (SoundDecodeAheadOpen(soundtrack.c_str(), 44100, decoder) != SoundErrorNone)
        state.SkipWithError(("cannot open " + soundtrack).c_str());
    return decoder;
}

// What every start had before the ring: the open and the scan.
void BM_OpenTrack(benchmark::State& state) {
    for (auto _ : state) {
        SoundDecodeAhead* decoder = OpenSoundtrack(state);
        if (!decoder)
            break;
        state.PauseTiming();
        SoundDecodeAheadClose(decoder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTrack)->Unit(benchmark::kMillisecond);

void BM_DecodeAheadStart(benchmark::State& state) {
    for (auto _ : state) {
        SoundDecodeAhead* decoder = OpenSoundtrack(state);
        if (!decoder)
            break;
        SoundDecodeAheadStart(decoder);
        state.PauseTiming();
        SoundDecodeAheadClose(decoder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodeAheadStart)->Unit(benchmark::kMillisecond);

void BM_DecodeWholeTrack(benchmark::State& state) {
    std::vector<uint8_t> piece(4096 * soundBytesPerFrame);
    int64_t frames = 0;
    for (auto _ : state) {
        SoundDecodeAhead* decoder = OpenSoundtrack(state);
        if (!decoder)
            break;
        SoundDecodeAheadStart(decoder);
        bool finished = false;
        frames = 0;
        while (!finished) {
            const int64_t got = SoundDecodeAheadRead(decoder, piece.data(), 4096, finished);
            frames += got;
            if (got == 0) // leaves the core to the decoding thread
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        SoundDecodeAheadClose(decoder);
    }
    state.counters["seconds of music"] = double(frames) / 44100;
}
BENCHMARK(BM_DecodeWholeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
