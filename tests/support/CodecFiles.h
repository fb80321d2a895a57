// Small ZRK files built byte by byte for the codec tests.
#pragma once

#include "codec/Zrk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The process id keeps test processes that run at the same time out of each other's files. The
// same name gives the same path again within one process, and no file is created here.
inline std::string CodecTempPath(const std::string& name) {
    return ::testing::TempDir() + "ostrel_codec_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty vector.
inline std::vector<uint8_t> ReadAllBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline ImageHeader MakeHeader(int W, int H, int bitsPerPixel, int L, int B) {
    // Nothing is range-checked, so a test can build headers the decoder must refuse. The casts
    // keep only the low bits: a W of 65536 becomes 0.
    ImageHeader header = {{'Z', 'R', 'K'}, uint16_t(W), uint16_t(H), uint8_t(bitsPerPixel),
                          uint8_t(L),      {0, 0, 0},   {0, 0, 0},   uint8_t(B)};
    return header;
}

inline std::vector<uint8_t> HeaderBytes(const ImageHeader& header) {
    std::vector<uint8_t> bytes(kImageHeaderSize);
    SerializeImageHeader(header, bytes.data());
    return bytes;
}

// A photo-like test picture: smooth gradients, a few edges and some texture.
inline std::vector<uint8_t> MakeTestPicture(int W, int H, int channels, unsigned seed = 1) {
    std::vector<uint8_t> pixels(size_t(W) * H * channels);
    unsigned state = seed;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The generator depends only on seed, so equal arguments give equal pictures. One draw
            // per pixel, from -4 to 4, is shared by its channels.
            state = state * 1103515245u + 12345u;
            int noise = int((state >> 16) % 9) - 4;
            for (int c = 0; c < channels; ++c) {
                // For 64 x 64 at x = y = 32, channel 0: 160 * 255 / 128 / 2 + 40 = 199 before
                // noise.
                int v = (x * (2 + c) + y * (3 - c)) * 255 / (W + H) / 2 + 40;
                if ((x / 16 + y / 24 + c) % 5 == 0)
                    v += 60;
                v += noise;
                pixels[(size_t(y) * W + x) * channels + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return pixels;
}
