// Writes a small seed corpus for the decoder fuzzer with the encoder: grey and colour files of
// several sizes, levels, value widths and thresholds. With a second folder, also the arithmetic
// fuzzer's: the same files behind its decode byte, operand pairs, and planes.
#include "codec/Zrk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

void WriteSeed(const std::string& path, uint8_t kind, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(char(kind));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Operand pairs at the edges (zeros, subnormals, the largest doubles, ties), and planes whose
// bytes pick values the pair rules compare often.
void WriteArithmeticSeeds(const std::string& folder) {
    const double operands[] = {0.0,    -0.0,    0x1p-1074, 0x1.fffffffffffffp+1023,
                               2.5,    -3.5,    93.25,     0.1,
                               1e-300, 0x1p+63, 255.0,     -0.5};
    std::vector<uint8_t> pairs;
    for (double a : operands) {
        for (double b : operands) {
            uint8_t bytes[16];
            std::memcpy(bytes, &a, 8);
            std::memcpy(bytes + 8, &b, 8);
            pairs.insert(pairs.end(), bytes, bytes + 16);
        }
    }
    WriteSeed(folder + "/operands.bin", 1, pairs);
    for (int shape = 0; shape < 4; ++shape) {
        std::vector<uint8_t> plane = {uint8_t(shape * 9)};
        unsigned state = 17u + unsigned(shape);
        for (int n = 0; n < 600; ++n) {
            state = state * 1103515245u + 12345u;
            plane.push_back(uint8_t(state >> 16));
        }
        WriteSeed(folder + "/plane" + std::to_string(shape) + ".bin", 2, plane);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zrk_fuzz_seeds DIRECTORY [ARITHMETIC_DIRECTORY]\n");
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
        if (argc == 3) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            WriteSeed(std::string(argv[2]) + "/seed" + std::to_string(count - 1) + ".bin", 0,
                      bytes);
        }
    }
    if (argc == 3)
        WriteArithmeticSeeds(argv[2]);
    return 0;
}
