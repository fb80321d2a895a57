#include "engine/SpeckField.h"

#include "platform/GlApi.h"

// Placeholder until the generator lands.
DynamicTexture* DynamicTexture::Create(int32_t width, int32_t height, int32_t components,
                                       bool mipmapped) {
    auto* texture = new DynamicTexture;
    texture->width = width;
    texture->height = height;
    texture->components = components;
    texture->mipmapped = mipmapped;
    texture->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    gl.glGenTextures(1, &texture->glName);
    return texture;
}

void DynamicTexture::SetPixel(int32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void DynamicTexture::Upload() {}

void DynamicTexture::Release() {
    gl.glDeleteTextures(1, &glName);
    delete this;
}

SpeckField* SpeckField::Create(int32_t speckCount, int32_t textureSize, int32_t strokeLength,
                               int32_t brightnessSpread) {
    auto* field = new SpeckField;
    field->speckCount = speckCount;
    field->textureSize = textureSize;
    field->strokeLength = strokeLength;
    field->brightnessSpread = brightnessSpread;
    field->speckTexture = DynamicTexture::Create(textureSize, textureSize, 4, false);
    field->streakTexture = DynamicTexture::Create(textureSize, textureSize, 4, true);
    return field;
}

void SpeckField::Release() {
    streakTexture->Release();
    speckTexture->Release();
    delete this;
}
