// A picture decoded from a ZRK file with its OpenGL texture.
#pragma once

#include <cstdint>
#include <vector>

struct ImageTexture {
    std::vector<uint8_t> pixels; // decoded pixels, 4 bytes per pixel (blue, green, red, 0)
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    bool mipmapped = false;
    uint32_t glName = 0;

    // Decodes the file and creates its texture; needs a current GL context.
    static ImageTexture* Load(const char* path, int32_t components, bool mipmapped);
    // Deletes the texture and frees the record.
    void Release();
};
