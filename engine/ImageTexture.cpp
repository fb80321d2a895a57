#include "engine/ImageTexture.h"

#include "engine/Fatal.h"
#include "engine/TextureUpload.h"
#include "platform/CallerAddress.h"
#include "platform/GlApi.h"

#include <algorithm>
#include <string>

namespace {

size_t PixelCount(const ImageHeader& header) {
    return static_cast<size_t>(header.width) * header.height;
}

// The upload always reads four bytes per pixel. Grey images widen to blue = green = red, and
// a file that decoded to no pixels gets a cleared buffer, so OpenGL never reads past the
// buffer or from null.
void WidenToBgrx(ImageTexture& texture) {
    const size_t count = PixelCount(texture.header);
    const int channels = ChannelCount(texture.header);
    if (channels == 3 && texture.pixels.size() == count * 4)
        return;
    std::vector<uint8_t> wide(count * 4, 0);
    if (channels == 1) {
        const size_t grey = std::min(count, texture.pixels.size());
        for (size_t i = 0; i < grey; ++i) {
            wide[i * 4 + 0] = texture.pixels[i];
            wide[i * 4 + 1] = texture.pixels[i];
            wide[i * 4 + 2] = texture.pixels[i];
        }
    }
    // Even an image of width 0 hands OpenGL a real buffer.
    wide.reserve(4);
    texture.pixels.swap(wide);
}

// The file and why it cannot be used: a zeroed header decodes without fault to no picture.
std::string UnusableDetail(const char* path, const ImageHeader& header, const ZrkResult& result) {
    if (!result.Ok())
        return result.message;
    if (header.height == 0)
        return std::string(path) + ": a picture of height 0";
    return std::string(path) + ": " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " pixels, too many to hold";
}

} // namespace

ImageTexture* ImageTexture::Load(const char* path, int32_t components, bool mipmapped) {
    auto* texture = new ImageTexture;
    const ZrkResult result = DecodeImage(path, texture->header, texture->pixels, true);
    if (result.IoErrorNumber() != 0)
        RunTimeError(result.IoErrorNumber(), CallerAddress(), result.message.c_str());
    // A refused file (sizes the decoder has no rule for, or too large to hold) cannot become a
    // texture either; a pixel-less file of such a size would need an equally large buffer.
    if (texture->header.height == 0 || !result.Ok() ||
        PixelCount(texture->header) > kMaxDecodePixels)
        ReportFatal("mvxTexture", "Could not load Texture",
                    UnusableDetail(path, texture->header, result).c_str());
    texture->height = texture->header.height;
    texture->width = texture->header.width;
    texture->components = components;
    texture->mipmapped = mipmapped;
    WidenToBgrx(*texture);

    gl.glGenTextures(1, &texture->glName);
    gl.glBindTexture(GL_TEXTURE_2D, texture->glName);
    UploadBoundTexture(components, texture->width, texture->height, GL_BGRA_EXT,
                       texture->pixels.data(), mipmapped);
    return texture;
}

void ImageTexture::Release() {
    gl.glDeleteTextures(1, &glName);
    delete this;
}
