// The procedural speck and streak textures.
#pragma once

#include "engine/DynamicTexture.h"

#include <cstdint>

struct SpeckField {
    int32_t speckCount = 0;
    int32_t brightnessSpread = 0;
    int32_t textureSize = 0;
    int32_t strokeLength = 0;
    DynamicTexture* speckTexture = nullptr;
    DynamicTexture* streakTexture = nullptr;

    // Both textures generated and uploaded; the random draws come in a fixed order.
    static SpeckField* Create(int32_t speckCount, int32_t textureSize, int32_t strokeLength,
                              int32_t brightnessSpread);
    void Release();
};

// One speck around the centre draw (cx, cy): strokeLength opaque grey pixels in column cx - 1
// or left of it, row cy - 1 or above it; two draws per pixel. Pixels outside are dropped.
void DrawSpeck(DynamicTexture& texture, int32_t cx, int32_t cy, uint8_t grey, int32_t strokeLength);
// One vertical streak of the given length up from the last row in a randomly drawn column,
// fading from nearly full to zero brightness and opacity.
void DrawStreak(DynamicTexture& texture, int32_t length);
