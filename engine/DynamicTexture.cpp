#include "engine/DynamicTexture.h"

#include "engine/TextureUpload.h"
#include "platform/GlApi.h"

#include <algorithm>

namespace {

// The buffer is always addressed and uploaded as four bytes per pixel, so it is sized for
// that whatever internal format the texture asks OpenGL for.
size_t BufferBytes(int32_t width, int32_t height) {
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
}

// The upload from glTexImage2D on.
void SendPixels(const DynamicTexture& texture) {
    UploadBoundTexture(texture.components, texture.width, texture.height, GL_RGBA,
                       texture.pixels.data(), texture.mipmapped);
}

} // namespace

DynamicTexture* DynamicTexture::Create(int32_t width, int32_t height, int32_t components,
                                       bool mipmapped) {
    auto* texture = new DynamicTexture;
    texture->width = width;
    texture->height = height;
    texture->components = components;
    texture->mipmapped = mipmapped;
    texture->pixels.assign(BufferBytes(width, height), 0);
    gl.glGenTextures(1, &texture->glName);
    gl.glBindTexture(GL_TEXTURE_2D, texture->glName);
    SendPixels(*texture);
    return texture;
}

void DynamicTexture::SetPixel(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

void DynamicTexture::Upload() {
    gl.glDeleteTextures(1, &glName);
    gl.glGenTextures(1, &glName);
    gl.glBindTexture(GL_TEXTURE_2D, glName);
    SendPixels(*this);
}

void DynamicTexture::Release() {
    gl.glDeleteTextures(1, &glName);
    delete this;
}
