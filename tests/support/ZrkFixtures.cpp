/*
 * Provides temporary folders, pixel patterns and image files for tests, both properly encoded ones
 * and ones assembled from a bare header.
 */
#include "support/ZrkFixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

ScratchDir::ScratchDir(bool enter) {
    // A random name, tried until one is new: create_directory is false for one that exists.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        path = std::filesystem::temp_directory_path() / ("ostrel-" + std::to_string(random()));
        if (std::filesystem::create_directory(path))
            break;
        // Gives up after 101 taken names, attempts 0 to 100.
        if (attempt == 100)
            std::abort();
    }
    if (enter) {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
}

ScratchDir::~ScratchDir() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code ignored;
    // The process steps out before the folder is removed, as some systems refuse to delete a
    // current folder. The path is empty unless the constructor entered.
    if (!previous.empty())
        std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> PatternPixels(int width, int height, int channels) {
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    // Values wrap at 256: pixel (1, 2) has 185 in channel 1, while pixel (5, 1) reaches 294 in
    // channel 2 and stores 38.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(size_t(y) * width + x) * channels + c] =
                    uint8_t(40 + 17 * x + 29 * y + 70 * c);
    return pixels;
}

ZrkResult WriteZrk(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                   int height, int channels) {
    return EncodePixels(path.c_str(), pixels.data(), width, height, channels, 1, 8, 0);
}

void WriteRawZrk(const std::string& path, const ImageHeader& header, size_t bodyBytes) {
    // The body size is not compared with the header, so a test can make a file shorter or longer
    // than its header claims.
    std::vector<uint8_t> bytes(kImageHeaderSize + bodyBytes, 0);
    SerializeImageHeader(header, bytes.data());
    WriteFileBytes(path, bytes);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
