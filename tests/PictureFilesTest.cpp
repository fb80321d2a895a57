// Pictures the zrk tool reads: alpha composited onto black as stored, 16-bit samples refused in
// PNG and PNM alike, and oversized pictures refused before their pixels are read.
#include "support/ZrkFixtures.h"
#include "zrk/PictureFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

namespace {

// Encodes raw pixels in memory. The zero stride means tightly packed rows, and the zero conversion
// flag keeps 16-bit samples at 16 bits, which the test of deep pictures relies on.
std::vector<uint8_t> WritePng(uint32_t format, int width, int height, const void* pixels) {
    png_image image;
    // libpng requires the structure cleared and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // The first call only measures, the second writes and sets the size to the bytes used, to
    // which the buffer is then trimmed.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr));
    std::vector<uint8_t> png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr));
    png.resize(size);
    return png;
}

// The error must be empty on entry, so clear it after a refusal. The decoder's result is not
// checked here: the caller judges by error and picture.
Picture ReadPng(const std::vector<uint8_t>& png, std::string& error,
                uint64_t maxPixels = UINT64_MAX) {
    Picture picture;
    EXPECT_TRUE(error.empty());
    DecodePng(png.data(), png.size(), picture, error, maxPixels);
    return picture;
}

} // namespace

TEST(PictureFiles, AlphaIsCompositedOntoBlackAsStored) {
    // White at full, half, quarter and no opacity; a colour at half.
    const std::vector<uint8_t> rgba = {255, 255, 255, 255, 255, 255, 255, 128, 255, 255, 255, 64,
                                       255, 255, 255, 0,   200, 100, 10,  128, 0,   0,   0,   0};
    std::string error;
    Picture colour = ReadPng(WritePng(PNG_FORMAT_RGBA, 3, 2, rgba.data()), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(colour.channels, 3);
    // Each sample becomes value * alpha / 255, with no gamma applied: 200, 100 and 10 at alpha 128
    // give 100.4, 50.2 and 5.02, stored as 100, 50 and 5. The alpha channel is dropped, leaving
    // three channels of four.
    EXPECT_EQ(colour.pixels, (std::vector<uint8_t>{255, 255, 255, 128, 128, 128, 64, 64, 64, 0, 0,
                                                   0, 100, 50, 5, 0, 0, 0}));
    const std::vector<uint8_t> greyAlpha = {255, 128, 200, 255};
    Picture grey = ReadPng(WritePng(PNG_FORMAT_GA, 2, 1, greyAlpha.data()), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(grey.channels, 1);
    EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{128, 200}));
}

TEST(PictureFiles, SixteenBitPngAndPnmAreRefusedAlike) {
    ScratchDir dir;
    const uint16_t samples[4] = {0, 32768, 65535, 1000};
    const std::vector<uint8_t> png = WritePng(PNG_FORMAT_LINEAR_Y, 2, 2, samples);
    const std::string pngPath = (dir.path / "deep.png").string();
    std::ofstream(pngPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const std::string pgmPath = (dir.path / "deep.pgm").string();
    // A maximum of 65535 means two bytes per sample: 2 * 2 * 2 = 8 here and three times that for
    // colour. The pixel data is complete, so the depth is the only reason to refuse.
    std::ofstream(pgmPath, std::ios::binary) << "P5\n2 2\n65535\n" << std::string(8, '\x80');
    const std::string ppmPath = (dir.path / "deep.ppm").string();
    std::ofstream(ppmPath, std::ios::binary) << "P6\n2 2\n65535\n" << std::string(24, '\x80');
    std::string messages[3];
    const std::string paths[3] = {pngPath, pgmPath, ppmPath};
    for (int i = 0; i < 3; ++i) {
        Picture picture;
        EXPECT_FALSE(ReadPicture(paths[i], picture, messages[i])) << paths[i];
        EXPECT_NE(messages[i].find("16-bit"), std::string::npos) << messages[i];
    }
    // The three paths differ, so equal messages also mean that none of them names its file.
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(messages[1], messages[2]);
}

// A header that promises too many pixels is refused by its size, not after reading what it has.
TEST(PictureFiles, OversizedPicturesAreRefusedBeforeTheirPixels) {
    ScratchDir dir;
    const std::string pgmPath = (dir.path / "huge.pgm").string();
    // Only the header is written. 8192 * 8192 is 2^26 pixels, four times the limit of 2^24 passed
    // below.
    std::ofstream(pgmPath, std::ios::binary) << "P5\n8192 8192\n255\n";
    Picture picture;
    std::string error;
    EXPECT_FALSE(ReadPicture(pgmPath, picture, error, uint64_t{1} << 24));
    EXPECT_NE(error.find("8192 x 8192"), std::string::npos) << error;
    EXPECT_TRUE(picture.pixels.empty());

    const std::vector<uint8_t> black(64 * 64, 0);
    const std::vector<uint8_t> png = WritePng(PNG_FORMAT_GRAY, 64, 64, black.data());
    error.clear();
    // The limit is inclusive: 4096 pixels are refused at 4095 and accepted at 4096.
    ReadPng(png, error, 64 * 64 - 1);
    EXPECT_NE(error.find("64 x 64"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(ReadPng(png, error, 64 * 64).pixels.size(), black.size());
}
