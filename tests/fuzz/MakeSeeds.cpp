// Writes a small seed corpus for the decoder fuzzer with the encoder: grey and colour files of
// several sizes, levels, value widths and thresholds.
#include "codec/Zrk.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Picture(int W, int H, int channels) {
    std::vector<uint8_t> pixels(size_t(W) * H * channels);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(size_t(y) * W + x) * channels + c] =
                    uint8_t(128 + 100 * std::sin(0.3 * x + 0.2 * y + c) * std::cos(0.15 * y));
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zrk_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    struct Seed {
        int W, H, channels, L, B;
        double threshold;
    };
    const Seed seeds[] = {{2, 2, 1, 0, 8, 0},   {8, 4, 1, 1, 4, 0},   {16, 16, 1, 3, 8, 0},
                          {16, 8, 3, 2, 3, 0},  {32, 16, 3, 1, 8, 2}, {12, 12, 1, 1, 1, 0},
                          {24, 16, 3, 2, 6, 5}, {64, 64, 1, 5, 7, 1}, {8, 8, 3, 2, 2, 0}};
    int count = 0;
    for (const Seed& s : seeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(count++) + ".zrk";
        const std::vector<uint8_t> pixels = Picture(s.W, s.H, s.channels);
        ZrkResult result =
            EncodePixels(path.c_str(), pixels.data(), s.W, s.H, s.channels, s.L, s.B, s.threshold);
        if (!result.Ok()) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return 1;
        }
    }
    return 0;
}
