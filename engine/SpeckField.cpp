/*
 * Paints two square textures in memory from random draws and uploads them: scattered grey specks
 * first, then vertical streaks. Create runs the steps in order, and the passes share one random
 * sequence, so moving a pass or a single draw changes what is drawn after it.
 */
#include "engine/SpeckField.h"

#include "engine/Random.h"

#include <cmath>

namespace {

void ClearTexture(DynamicTexture& texture, int32_t size) {
    for (int32_t x = 0; x < size; ++x)
        for (int32_t y = 0; y < size; ++y)
            texture.SetPixel(x, y, 0, 0, 0, 0);
}

void DrawSpecks(const SpeckField& field) {
    const int32_t s = field.textureSize;
    for (int32_t i = 0; i < field.speckCount; ++i) {
        // A spread of 100 gives greys from 156 to 255.
        const auto grey = static_cast<uint8_t>(255 - RandomInt(field.brightnessSpread));
        const int32_t cx = RandomInt(s + 1);
        const int32_t cy = RandomInt(s + 1);
        DrawSpeck(*field.speckTexture, cx, cy, grey, field.strokeLength);
    }
}

// Streaks per pass grow from the square root of the speck count.
int32_t StreakBase(const SpeckField& field) {
    const int32_t s = field.textureSize;
    int32_t base = field.speckCount > 0 ? static_cast<int32_t>(std::sqrt(field.speckCount)) : 0;
    // With s = 256 a larger base becomes 245 to 256. The draw happens only in this case, so it
    // shifts the draws that follow.
    if (base > s)
        base = s - RandomInt(s / 20);
    return base;
}

void DrawStreaks(const SpeckField& field) {
    const int32_t s = field.textureSize;
    const int32_t spread = field.brightnessSpread;
    DynamicTexture& texture = *field.streakTexture;
    const int32_t base = StreakBase(field);
    // Short, medium and long streaks: s = 256, spread 100 and base 20 give 60 of 39 to 63 pixels,
    // 30 of 78 to 127 and 20 of 206 to 255.
    for (int32_t i = 0; i < 3 * base; ++i)
        DrawStreak(texture, ((s - 1) - RandomInt(spread)) / 4);
    const auto mediumCount = static_cast<int32_t>(base * 1.5);
    for (int32_t i = 0; i < mediumCount; ++i)
        DrawStreak(texture, ((s - 1) - RandomInt(spread)) / 2);
    for (int32_t i = 0; i < base; ++i)
        DrawStreak(texture, (s - 1) - RandomInt(spread) / 2);
}

} // namespace

void DrawSpeck(DynamicTexture& texture, int32_t cx, int32_t cy, uint8_t grey,
               int32_t strokeLength) {
    for (int32_t j = 1; j <= strokeLength; ++j) {
        // A draw of 1 keeps the pixel in the nearest row or column, 0 moves it j further away.
        const int32_t ry = RandomInt(2);
        const int32_t rx = RandomInt(2);
        texture.SetPixel(cx - 1 - j * (1 - rx), cy - 1 - j * (1 - ry), grey, grey, grey, 255);
    }
}

void DrawStreak(DynamicTexture& texture, int32_t length) {
    const int32_t s = texture.height;
    // Drawn before the length check, so an empty streak still uses up one draw.
    const int32_t x = RandomInt(texture.width);
    if (length <= 0)
        return;
    const double step = 255.0 / length;
    for (int32_t k = 1; k <= length; ++k) {
        // Length 4 gives 191, 127, 64 and 0 from the bottom up.
        const auto v = static_cast<uint8_t>(255 - static_cast<int32_t>(std::nearbyint(k * step)));
        texture.SetPixel(x, s - k, v, v, v, v);
    }
}

SpeckField* SpeckField::Create(int32_t speckCount, int32_t textureSize, int32_t strokeLength,
                               int32_t brightnessSpread) {
    auto* field = new SpeckField;
    field->speckCount = speckCount;
    field->textureSize = textureSize;
    field->strokeLength = strokeLength;
    field->brightnessSpread = brightnessSpread;
    const int32_t s = textureSize;
    field->speckTexture = DynamicTexture::Create(s, s, 4, false);
    ClearTexture(*field->speckTexture, s);
    DrawSpecks(*field);
    // Create sent only the blank buffer; the specks reach OpenGL through this second upload.
    field->speckTexture->Upload();
    field->streakTexture = DynamicTexture::Create(s, s, 4, true);
    ClearTexture(*field->streakTexture, s);
    DrawStreaks(*field);
    field->streakTexture->Upload();
    return field;
}

void SpeckField::Release() {
    streakTexture->Release();
    speckTexture->Release();
    delete this;
}
