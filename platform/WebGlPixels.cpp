/*
 * Rewrites image bytes between the row and channel layouts a desktop GL caller passes and the
 * tight RGB or RGBA rows WebGL 1 stores, and builds smaller mipmap levels. StoredComponents gives
 * the count of 3 or 4 that WebGlFormat, ToWebGlPixels and HalveImage then work with; its 0 means
 * unsupported and must not be passed on to them. RgbaToRgb goes the other way, for pixels read
 * back. No state is kept, and the caller owns every buffer.
 */
#include "platform/WebGlPixels.h"

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace {

// Rounds up to a multiple of the alignment: 9 bytes at alignment 4 give (9 + 3) / 4 * 4 = 12. An
// alignment of 0 or less counts as 1, which also keeps the division from dividing by zero.
size_t AlignedRow(size_t bytes, int alignment) {
    const size_t a = alignment > 0 ? static_cast<size_t>(alignment) : 1;
    return (bytes + a - 1) / a * a;
}

// Where red, green, blue and alpha sit in a source pixel; alpha -1 when it has none.
struct SourceLayout {
    int size, red, green, blue, alpha;
};

bool LayoutOf(GLenum format, SourceLayout& layout) {
    switch (format) {
    case GL_RGB:
        layout = {3, 0, 1, 2, -1};
        return true;
    case GL_BGR:
        layout = {3, 2, 1, 0, -1};
        return true;
    case GL_RGBA:
        layout = {4, 0, 1, 2, 3};
        return true;
    case GL_BGRA_EXT:
        layout = {4, 2, 1, 0, 3};
        return true;
    default:
        return false;
    }
}

} // namespace

int StoredComponents(GLint internalFormat) {
    switch (internalFormat) {
    case 3:
    case GL_RGB:
    case GL_RGB8:
        return 3;
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
        return 4;
    default:
        return 0;
    }
}

GLenum WebGlFormat(int components) {
    return components == 3 ? GL_RGB : GL_RGBA;
}

bool ToWebGlPixels(const void* pixels, int width, int height, GLenum format, int unpackAlignment,
                   int components, std::vector<uint8_t>& out) {
    SourceLayout in;
    // Refused before `out` is touched, so on false it still holds what it held.
    if (!LayoutOf(format, in) || width < 0 || height < 0)
        return false;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    out.resize(w * h * static_cast<size_t>(components));
    const auto* source = static_cast<const uint8_t*>(pixels);
    // Only the source rows carry padding. An RGB image 5 wide at alignment 4 steps 16 bytes a row
    // here, while the target takes 15.
    const size_t sourceRow = AlignedRow(w * static_cast<size_t>(in.size), unpackAlignment);
    uint8_t* target = out.data();
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* p = source + y * sourceRow;
        for (size_t x = 0; x < w; ++x, p += in.size) {
            *target++ = p[in.red];
            *target++ = p[in.green];
            *target++ = p[in.blue];
            if (components == 4)
                *target++ = in.alpha < 0 ? 255 : p[in.alpha];
        }
    }
    return true;
}

void HalveImage(const uint8_t* pixels, int width, int height, int components,
                std::vector<uint8_t>& out) {
    // An odd side loses its last column or row: a width of 5 gives 2, made from pixels 0 to 3.
    const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    // Offsets of the second pixel across and the second row down; 0 on a side of 1.
    const size_t across = width > 1 ? static_cast<size_t>(components) : 0;
    const size_t down = height > 1 ? static_cast<size_t>(width) * components : 0;
    out.resize(static_cast<size_t>(w) * h * components);
    uint8_t* target = out.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * 2 * down;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 2 * across;
            for (int c = 0; c < components; ++c) {
                // n counts the pixels summed: 4 in a full block, 2 when one side is 1, 1 for a 1x1
                // image. Bytes 1, 2, 2, 2 give (7 + 2) / 4 = 2, but the pair 1, 2 gives 3 / 2 = 1.
                unsigned sum = p[c], n = 1;
                if (across) {
                    sum += p[c + across];
                    ++n;
                }
                if (down) {
                    sum += p[c + down] + (across ? p[c + across + down] : 0);
                    n += across ? 2 : 1;
                }
                *target++ = static_cast<uint8_t>(n == 4 ? (sum + 2) / 4 : sum / n);
            }
        }
    }
}

void RgbaToRgb(const uint8_t* rgba, int width, int height, int packAlignment, uint8_t* rgb) {
    const size_t w = static_cast<size_t>(width);
    // `rgb` must have room for rows of this padded length. The padding bytes themselves are not
    // written.
    const size_t row = AlignedRow(w * 3, packAlignment);
    for (int y = 0; y < height; ++y) {
        uint8_t* target = rgb + static_cast<size_t>(y) * row;
        const uint8_t* source = rgba + static_cast<size_t>(y) * w * 4;
        for (size_t x = 0; x < w; ++x) {
            target[x * 3 + 0] = source[x * 4 + 0];
            target[x * 3 + 1] = source[x * 4 + 1];
            target[x * 3 + 2] = source[x * 4 + 2];
        }
    }
}
