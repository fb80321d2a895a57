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

const char kSixteenBits[] = "16-bit samples: only 8-bit PNG, PGM and PPM files are read";

// error is written only on failure; FinishPngRead depends on this, as it ignores the result and
// tests the string. Both callers have already limited each side to 65535, so the 64-bit product
// cannot overflow.
bool CheckPictureSize(uint64_t width, uint64_t height, uint64_t maxPixels, std::string& error) {
    if (width * height <= maxPixels)
        return true;
    error = std::to_string(width) + " x " + std::to_string(height) + " is more than " +
            std::to_string(maxPixels) + " pixels, the most a ZRK file can be decoded with";
    return false;
}

// Stored values times alpha, rounded: 50 % white becomes 128.
void CompositeOntoBlack(const std::vector<uint8_t>& withAlpha, int channels,
                        std::vector<uint8_t>& out) {
    // Each pixel is its channels followed by alpha. Adding 127 rounds to the nearest: 200 at alpha
    // 128 gives 25727 / 255 = 100, and alpha 255 leaves values unchanged.
    const size_t count = withAlpha.size() / (channels + 1);
    out.resize(count * channels);
    for (size_t p = 0; p < count; ++p) {
        const unsigned alpha = withAlpha[p * (channels + 1) + channels];
        for (int c = 0; c < channels; ++c)
            out[p * channels + c] =
                uint8_t((withAlpha[p * (channels + 1) + c] * alpha + 127) / 255);
    }
}

// Expects an image whose header has just been read by png_image_begin_read_from_memory. The checks
// run before the pixel buffer is allocated, so a picture over the limit costs no pixel memory.
// picture is meaningful only when true is returned.
bool FinishPngRead(png_image& image, Picture& picture, std::string& error, uint64_t maxPixels) {
    // Needed because an old message would count as a failure below.
    error.clear();
    if (image.width > 65535 || image.height > 65535)
        error = "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is too large";
    else if (image.format & PNG_FORMAT_FLAG_LINEAR) // the file has 16-bit samples
        error = kSixteenBits;
    else
        CheckPictureSize(image.width, image.height, maxPixels, error);
    if (!error.empty()) {
        // The finishing call is not reached on this path, so what the begin call allocated is
        // released here.
        png_image_free(&image);
        return false;
    }
    // Both flags are taken before image.format is overwritten with the output layout.
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Read 8-bit values as stored; libpng's own compositing would work in linear light.
    image.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB)
                          : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.channels = colour ? 3 : 1;
    // PNG_IMAGE_SIZE depends on the format, so this must follow the assignment above. In the read,
    // stride 0 means tightly packed rows, and no background colour is needed because alpha is
    // kept.
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    if (alpha)
        CompositeOntoBlack(read, picture.channels, picture.pixels);
    else
        picture.pixels.swap(read);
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
    // A sign is not a digit, so negative numbers fail here.
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        // Tested before multiplying, so value stays at or below 10000009 and fits even a 32-bit
        // long.
        if (value > 1000000)
            return false;
        value = value * 10 + (c - '0');
        c = in.get();
    }
    return true; // the one whitespace character after the number is consumed
}

bool ReadPnm(std::istream& in, Picture& picture, std::string& error, uint64_t maxPixels) {
    char magic[2] = {};
    in.read(magic, 2);
    picture.channels = magic[1] == '5' ? 1 : 3;
    long width = 0, height = 0, maxval = 0;
    // The last call also consumes the one whitespace byte after maxval, leaving the stream at the
    // first pixel.
    if (!ReadPnmNumber(in, width) || !ReadPnmNumber(in, height) || !ReadPnmNumber(in, maxval)) {
        error = "damaged PNM header";
        return false;
    }
    if (maxval > 255 && maxval <= 65535) {
        error = kSixteenBits;
        return false;
    }
    // Only maxval 255 passes, so the bytes can be used as stored, without scaling.
    if (maxval != 255 || width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        error = "only 8-bit PNM files up to 65535 x 65535 are read (maxval " +
                std::to_string(maxval) + ")";
        return false;
    }
    // Must come before the resize, so that a header alone cannot claim memory for more than
    // maxPixels.
    if (!CheckPictureSize(uint64_t(width), uint64_t(height), maxPixels, error))
        return false;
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
    // P6 needs three bytes per pixel, so a grey value of 90 is written as 90 90 90. Otherwise the
    // bytes already match the format; WritePicture keeps colour pictures away from P5.
    if (colour && picture.channels == 1) {
        for (uint8_t v : picture.pixels)
            out.put(char(v)).put(char(v)).put(char(v));
    } else {
        out.write(reinterpret_cast<const char*>(picture.pixels.data()),
                  std::streamsize(picture.pixels.size()));
    }
    // Closing flushes the buffer and can itself fail, so the stream is tested afterwards; one test
    // then covers opening, writing and closing.
    out.close();
    if (!out) {
        error = std::string("cannot write (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

png_image PngImageOf(const Picture& picture) {
    png_image image;
    // libpng expects the fields not set below, including its internal pointer, to be zero.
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
    // The length test comes first, so the pointer cannot fall before the string. Case is ignored:
    // shot.PNG matches .png.
    return path.size() >= length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string& error,
               uint64_t maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The library reads from data again while decoding, so the buffer must stay valid until
    // FinishPngRead returns.
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    return FinishPngRead(image, picture, error, maxPixels);
}

bool EncodePng(const Picture& picture, std::vector<uint8_t>& png, std::string& error) {
    png_image image = PngImageOf(picture);
    png_alloc_size_t size = 0;
    // This first pass only measures; it is a macro that takes size by name, not by address. The
    // second pass fills the buffer and sets size to the bytes written, to which the vector is then
    // trimmed.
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

bool ReadPicture(const std::string& path, Picture& picture, std::string& error,
                 uint64_t maxPixels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot open (") + std::strerror(errno) + ")";
        return false;
    }
    // The first bytes choose the format; the file's extension plays no part.
    char start[8] = {};
    in.read(start, 8);
    const std::streamsize got = in.gcount();
    // A file shorter than 8 bytes leaves the stream in a failed state, and seekg would not work
    // until that is cleared.
    in.clear();
    in.seekg(0);
    if (got >= 2 && start[0] == 'P' && (start[1] == '5' || start[1] == '6'))
        return ReadPnm(in, picture, error, maxPixels);
    if (got == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(start), 0, 8) == 0) {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        return DecodePng(bytes.data(), bytes.size(), picture, error, maxPixels);
    }
    error = "not a PNG, PGM (P5) or PPM (P6) file";
    return false;
}

bool WritePicture(const std::string& path, const Picture& picture, std::string& error) {
    if (HasExtension(path, ".pgm")) {
        // PGM has no colour, while PPM below also takes grey pictures by repeating each value.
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
