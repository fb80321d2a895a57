#include "engine/ImageTexture.h"

#include "platform/GlApi.h"

// Placeholder until the loader lands: an empty texture.
ImageTexture* ImageTexture::Load(const char*, int32_t components, bool mipmapped) {
    auto* texture = new ImageTexture;
    texture->components = components;
    texture->mipmapped = mipmapped;
    gl.glGenTextures(1, &texture->glName);
    gl.glBindTexture(GL_TEXTURE_2D, texture->glName);
    return texture;
}

void ImageTexture::Release() {
    gl.glDeleteTextures(1, &glName);
    delete this;
}
