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

    static SpeckField* Create(int32_t speckCount, int32_t textureSize, int32_t strokeLength,
                              int32_t brightnessSpread);
    void Release();
};
