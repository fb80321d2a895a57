// Small ZRK files and a scratch folder for tests that load images.
#pragma once

#include "codec/Zrk.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of its life. With enter set the process works inside it until then.
struct ScratchDir {
    std::filesystem::path path;
    std::filesystem::path previous;

    explicit ScratchDir(bool enter = false);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

// Pixels with a little of everything: channel c of pixel (x, y) differs across x, y and c.
std::vector<uint8_t> PatternPixels(int width, int height, int channels);
// Encodes interleaved pixels (1 or 3 channels) with one level and 8-bit values.
ZrkResult WriteZrk(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                   int height, int channels);
// A header written as given, followed by `bodyBytes` zero bytes.
void WriteRawZrk(const std::string& path, const ImageHeader& header, size_t bodyBytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
