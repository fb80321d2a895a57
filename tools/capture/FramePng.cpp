/*
 * Encodes packed 8-bit RGB rows as a PNG through libpng and reports failure as text in `error`.
 */
#include "capture/FramePng.h"

#include <cstdio>
#include <png.h>

bool WritePngRgb(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height,
                 std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back to this setjmp, so the same cleanup serves a
    // failed setup and a failed write.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are width * 3 bytes with no padding; size_t keeps the offset from overflowing 32 bits.
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may only reach the disk here.
    const bool closed = std::fclose(file) == 0;
    if (!closed)
        error = "cannot finish " + path;
    return closed;
}
