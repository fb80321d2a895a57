// Decoding speed of ZRK pictures next to libpng decoding the same pictures as PNG, in one run:
// a 512 x 512 colour picture and a 256 x 256 grey one.
#include "codec/Zrk.h"
#include "codec/ZrkSteps.h"
#include "zrk/PictureFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Photo-like: soft lighting, a few round objects with blurred edges, fine texture and grain.
Picture MakePhoto(int W, int H, int channels) {
    // Widening W to size_t before the first multiplication makes the whole product size_t, so it
    // cannot overflow int.
    Picture picture{W, H, channels, std::vector<uint8_t>(size_t(W) * H * channels)};
    // A fixed seed gives the same grain on every run, so the encoded sizes and timings of two runs
    // can be compared.
    unsigned grain = 12345;
    const double objects[4][4] = {
        {0.3, 0.35, 0.18, 70}, {0.7, 0.6, 0.22, -50}, {0.55, 0.2, 0.1, 90}, {0.2, 0.8, 0.15, -30}};
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double u = double(x) / W, v = double(y) / H;
            double light = 90 + 80 * u * (1 - 0.5 * v) + 30 * std::sin(3.1 * v + 1.3 * u);
            for (const auto& o : objects) {
                // Each object row is centre u, centre v, radius and brightness, so d is the
                // distance from the centre counted in radii.
                const double d = std::hypot(u - o[0], v - o[1]) / o[2];
                // A logistic step makes the blurred edge. For the first object the centre gets
                // nearly the full 70, d = 1 gets 35, and d = 1.5 gets 70 / (1 + e^6), about 0.17.
                light += o[3] / (1 + std::exp((d - 1) * 12));
            }
            const double texture = 6 * std::sin(40 * u + 7 * std::sin(9 * v)) * std::sin(33 * v);
            // Unsigned arithmetic wraps modulo 2^32 by definition. The noise takes the top byte
            // because the low bits of such a generator repeat after short periods.
            grain = grain * 1664525u + 1013904223u;
            // The top byte 0..255 maps to -2.0..1.98. It is drawn once per pixel, so the channels
            // share the same grain.
            const double noise = double(grain >> 24) / 64.0 - 2.0;
            for (int c = 0; c < channels; ++c) {
                const double tint =
                    channels == 1 ? 1.0 : 0.85 + 0.12 * c + 0.1 * std::sin(5 * u + c);
                const double value = light * tint + texture + noise;
                // Clamping comes before the narrowing: a value of 260 would otherwise wrap to 4
                // and put a dark speck in a highlight.
                picture.pixels[(size_t(y) * W + x) * channels + c] =
                    uint8_t(std::lround(std::fmin(255, std::fmax(0, value))));
            }
        }
    }
    return picture;
}

struct Encoded {
    std::vector<uint8_t> zrk, png;
};

// Encodes one generated picture both ways, so the two decoders work from identical input. A
// failure is only printed, and the caller still gets an Encoded.
Encoded EncodeBoth(int W, int H, int channels) {
    const Picture picture = MakePhoto(W, H, channels);
    Encoded encoded;
    std::string error;
    if (!EncodePng(picture, encoded.png, error))
        std::fprintf(stderr, "PNG: %s\n", error.c_str());
    // EncodePixels writes to a path, so the bytes make a round trip through a temporary file. The
    // process id keeps simultaneous runs from overwriting each other's file.
    const std::string path = "/tmp/ostrel_bench_" + std::to_string(getpid()) + ".zrk";
    // With 4 levels both sides must be multiples of 2^5 = 32, which 512 and 256 are.
    ZrkResult result = EncodePixels(path.c_str(), picture.pixels.data(), W, H, channels, 4, 6, 2.0);
    if (!result.Ok())
        std::fprintf(stderr, "ZRK: %s\n", result.message.c_str());
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the iterator is at its end at once and zrk stays empty.
    encoded.zrk.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
    return encoded;
}

// The function-local static encodes on the first call only. The benchmarks fetch it before their
// timed loop, and the library's repeated calls of a benchmark reuse it.
const Encoded& Colour512() {
    static const Encoded encoded = EncodeBoth(512, 512, 3);
    return encoded;
}

const Encoded& Grey256() {
    static const Encoded encoded = EncodeBoth(256, 256, 1);
    return encoded;
}

void Label(benchmark::State& state, size_t bytes, int W, int H) {
    // An item is a pixel, so the reported rate is pixels per second and pictures of different
    // sizes can be compared. The cast keeps the product in 64 bits.
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
    state.SetLabel(std::to_string(bytes) + " bytes");
}

void BM_DecodeZrkColour512(benchmark::State& state) {
    const Encoded& encoded = Colour512();
    ImageHeader header;
    // Living outside the loop, the vector is sized once, to 4 x 512 x 512 = 1048576 bytes, and
    // later passes reuse it. The decoder's own planes are still allocated in every pass.
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        DecodeImageBytes(encoded.zrk.data(), encoded.zrk.size(), header, pixels, true);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, encoded.zrk.size(), 512, 512);
}
BENCHMARK(BM_DecodeZrkColour512)->Unit(benchmark::kMillisecond);

void BM_DecodePngColour512(benchmark::State& state) {
    const Encoded& encoded = Colour512();
    Picture picture;
    std::string error;
    for (auto _ : state) {
        DecodePng(encoded.png.data(), encoded.png.size(), picture, error);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    Label(state, encoded.png.size(), 512, 512);
}
BENCHMARK(BM_DecodePngColour512)->Unit(benchmark::kMillisecond);

void BM_DecodeZrkGrey256(benchmark::State& state) {
    const Encoded& encoded = Grey256();
    ImageHeader header;
    // Grey output has one byte per pixel, so this settles at 65536 bytes.
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        DecodeImageBytes(encoded.zrk.data(), encoded.zrk.size(), header, pixels, true);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, encoded.zrk.size(), 256, 256);
}
BENCHMARK(BM_DecodeZrkGrey256)->Unit(benchmark::kMillisecond);

void BM_DecodePngGrey256(benchmark::State& state) {
    const Encoded& encoded = Grey256();
    Picture picture;
    std::string error;
    for (auto _ : state) {
        DecodePng(encoded.png.data(), encoded.png.size(), picture, error);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    Label(state, encoded.png.size(), 256, 256);
}
BENCHMARK(BM_DecodePngGrey256)->Unit(benchmark::kMillisecond);

// The colour picture with each backend of the arithmetic, the build's choice aside: the integer
// emulation (what WebAssembly runs) against the x87 unit where the build has one.
template <class Arithmetic> void BM_DecodeZrkColour512With(benchmark::State& state) {
    const Encoded& encoded = Colour512();
    ImageHeader header;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        // Only the per-channel step changes with Arithmetic; header checks and stream reading are
        // the same code for both backends.
        DecodeImageBytesUsing(zrk_steps::DecodeChannel<Arithmetic>, encoded.zrk.data(),
                              encoded.zrk.size(), header, pixels, true);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, encoded.zrk.size(), 512, 512);
}
BENCHMARK(BM_DecodeZrkColour512With<ZrkPortableArithmetic>)->Unit(benchmark::kMillisecond);
#if LDBL_MANT_DIG == 64
// ZrkHardwareArithmetic is defined only under this same condition, so an unguarded registration
// would not compile elsewhere.
BENCHMARK(BM_DecodeZrkColour512With<ZrkHardwareArithmetic>)->Unit(benchmark::kMillisecond);
#endif

} // namespace
