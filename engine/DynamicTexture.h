// A texture whose pixels live in memory, written pixel by pixel and then uploaded.
#pragma once

#include <cstdint>
#include <vector>

struct DynamicTexture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    bool mipmapped = false;
    std::vector<uint8_t> pixels; // R, G, B, A per pixel, row 0 first
    uint32_t glName = 0;

    static DynamicTexture* Create(int32_t width, int32_t height, int32_t components,
                                  bool mipmapped);
    void SetPixel(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void Upload();
    void Release();
};
