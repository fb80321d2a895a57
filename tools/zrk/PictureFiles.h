// Grey and RGB pictures as PNG (libpng), PGM and PPM (binary, maxval 255) files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;            // 1 grey, 3 RGB
    std::vector<uint8_t> pixels; // rows top first, channels interleaved
};

// Reads by content: the PNG signature, "P5" or "P6". False with a reason on failure.
// Only 8-bit samples are read: 16-bit PNG, PGM and PPM files are refused alike. Alpha is
// composited onto black as stored (v * alpha / 255, no gamma step). A picture of more than
// maxPixels is refused before its pixels are read.
bool ReadPicture(const std::string& path, Picture& picture, std::string& error,
                 uint64_t maxPixels = UINT64_MAX);
// Writes by the extension of path: .png, .pgm (grey only) or .ppm (grey is expanded).
bool WritePicture(const std::string& path, const Picture& picture, std::string& error);

bool EncodePng(const Picture& picture, std::vector<uint8_t>& png, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string& error,
               uint64_t maxPixels = UINT64_MAX);

bool HasExtension(const std::string& path, const char* extension);
