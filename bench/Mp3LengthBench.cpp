// Reading the length of a five-minute MP3 from its frame headers: what the page's silent output
// does instead of decoding the whole file.
#include "platform/Mp3Length.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// 306 s of 160 kbit/s MPEG-1 Layer III frames at 44.1 kHz, as the soundtrack is; the reader
// looks at nothing but the headers, so the frames' bodies stay empty.
std::vector<uint8_t> FiveMinuteStream() {
    constexpr size_t frameBytes = 522; // 144 * 160000 / 44100, not padded
    constexpr size_t frames = 306 * 44100 / 1152;
    std::vector<uint8_t> bytes(frames * frameBytes, 0);
    for (size_t at = 0; at < bytes.size(); at += frameBytes) {
        const uint8_t header[] = {0xFF, 0xFB, 0xA0, 0x64};
        std::copy(header, header + 4, bytes.begin() + at);
    }
    return bytes;
}

void BM_Mp3LengthFiveMinutes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = FiveMinuteStream();
    Mp3Length length;
    for (auto _ : state)
        benchmark::DoNotOptimize(Mp3LengthRead(bytes.data(), bytes.size(), length));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["ms"] = double(Mp3LengthMs(length));
}
BENCHMARK(BM_Mp3LengthFiveMinutes)->Unit(benchmark::kMicrosecond);

} // namespace
