// A picture decoded from a ZRK file with its OpenGL texture.
#pragma once

#include "codec/Zrk.h"

#include <cstdint>
#include <vector>

struct ImageTexture {
    ImageHeader header{};        // header of the file the texture was loaded from
    std::vector<uint8_t> pixels; // 4 bytes per pixel (blue, green, red, 0), as uploaded
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    bool mipmapped = false;
    uint32_t glName = 0;

    // Decodes the file and creates its texture; needs a current GL context. A missing or short
    // file ends the program with a run-time error, an unusable one with a fatal report.
    static ImageTexture* Load(const char* path, int32_t components, bool mipmapped);
    // Deletes the texture and frees the record.
    void Release();
};
