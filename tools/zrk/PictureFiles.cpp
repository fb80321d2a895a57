// Picture files for the zrk tool and the codec benchmark. PNG through libpng's simplified API,
// which reports errors in its record instead of jumping out of the caller.
#include "zrk/PictureFiles.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace {

bool FinishPngRead(png_image& image, Picture& picture, std::string& error) {
    if (image.width > 65535 || image.height > 65535) {
        error = "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is too large";
        png_image_free(&image);
        return false;
    }
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // Alpha is composited onto black: the format has no alpha channel.
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.channels = colour ? 3 : 1;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// One whitespace-separated decimal field of a PNM header, skipping comments.
bool ReadPnmNumber(std::istream& in, long& value) {
    int c = in.get();
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n')
                c = in.get();
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        if (value > 1000000)
            return false;
        value = value * 10 + (c - '0');
        c = in.get();
    }
    return true; // the one whitespace character after the number is consumed
}

bool ReadPnm(std::istream& in, Picture& picture, std::string& error) {
    char magic[2] = {};
    in.read(magic, 2);
    picture.channels = magic[1] == '5' ? 1 : 3;
    long width = 0, height = 0, maxval = 0;
    if (!ReadPnmNumber(in, width) || !ReadPnmNumber(in, height) || !ReadPnmNumber(in, maxval)) {
        error = "damaged PNM header";
        return false;
    }
    if (maxval != 255 || width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        error = "only 8-bit PNM files up to 65535 x 65535 are read (maxval " +
                std::to_string(maxval) + ")";
        return false;
    }
    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.resize(size_t(width) * size_t(height) * picture.channels);
    in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(picture.pixels.size()));
    if (in.gcount() != std::streamsize(picture.pixels.size())) {
        error = "file ends within the pixels";
        return false;
    }
    return true;
}

bool WritePnm(const std::string& path, const Picture& picture, bool colour, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (colour ? "P6\n" : "P5\n") << picture.width << ' ' << picture.height << "\n255\n";
    if (colour && picture.channels == 1) {
        for (uint8_t v : picture.pixels)
            out.put(char(v)).put(char(v)).put(char(v));
    } else {
        out.write(reinterpret_cast<const char*>(picture.pixels.data()),
                  std::streamsize(picture.pixels.size()));
    }
    out.close();
    if (!out) {
        error = std::string("cannot write (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

png_image PngImageOf(const Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = picture.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    return image;
}

} // namespace

bool HasExtension(const std::string& path, const char* extension) {
    const size_t length = std::strlen(extension);
    return path.size() >= length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    return FinishPngRead(image, picture, error);
}

bool EncodePng(const Picture& picture, std::vector<uint8_t>& png, std::string& error) {
    png_image image = PngImageOf(picture);
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0,
                                   nullptr)) {
        error = image.message;
        return false;
    }
    png.resize(size);
    return true;
}

bool ReadPicture(const std::string& path, Picture& picture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot open (") + std::strerror(errno) + ")";
        return false;
    }
    char start[8] = {};
    in.read(start, 8);
    const std::streamsize got = in.gcount();
    in.clear();
    in.seekg(0);
    if (got >= 2 && start[0] == 'P' && (start[1] == '5' || start[1] == '6'))
        return ReadPnm(in, picture, error);
    if (got == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(start), 0, 8) == 0) {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        return DecodePng(bytes.data(), bytes.size(), picture, error);
    }
    error = "not a PNG, PGM (P5) or PPM (P6) file";
    return false;
}

bool WritePicture(const std::string& path, const Picture& picture, std::string& error) {
    if (HasExtension(path, ".pgm")) {
        if (picture.channels != 1) {
            error = "a colour picture cannot be written as PGM";
            return false;
        }
        return WritePnm(path, picture, false, error);
    }
    if (HasExtension(path, ".ppm"))
        return WritePnm(path, picture, true, error);
    if (HasExtension(path, ".png")) {
        png_image image = PngImageOf(picture);
        if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
            error = image.message;
            return false;
        }
        return true;
    }
    error = "output must end in .png, .pgm or .ppm";
    return false;
}
