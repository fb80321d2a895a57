/*
 * Loads small picture files from a scratch folder and compares the pixels kept in memory and the
 * exact list of GL calls. The expected pixels come from running DecodeImage on the same file, so
 * most of the checks concern what Load does after decoding, not the codec itself. A failed load
 * ends the process; those cases run as death tests in a child, which prints its GL call count on
 * the way out to show that nothing had reached GL.
 */
#include "engine/ImageTexture.h"
#include "support/ExitReport.h"
#include "support/GlRecorder.h"
#include "support/UploadCalls.h"
#include "support/ZrkFixtures.h"

#include <gtest/gtest.h>

namespace {

// Every call Load makes for a w x h texture named 1, exactly, each upload with `pixels`.
void ExpectLoadCalls(const GlRecorder& rec, int w, int h, bool mipmapped,
                     const std::vector<uint8_t>& pixels) {
    // The name 1 in both calls relies on a new recorder that has handed out no name before.
    std::vector<ExpectedCall> expected = {{"glGenTextures", {1, 1}},
                                          {"glBindTexture", {GL_TEXTURE_2D, 1}}};
    for (const ExpectedCall& call : UploadCalls(w, h, 3, GL_BGRA_EXT, mipmapped))
        expected.push_back(call);
    // The counts have to agree before the calls are compared one by one; this also catches extra
    // calls after the last expected one.
    ASSERT_EQ(rec.calls.size(), expected.size()) << rec.Dump();
    ExpectCalls(rec, 0, expected, &pixels);
}

// The check inside is an EXPECT because a fatal assertion cannot be used in a function that
// returns a value. After a failed decode the caller goes on with whatever is in the vector, and
// its own size check stops the test.
std::vector<uint8_t> Decoded(const std::string& path) {
    ImageHeader header{};
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(DecodeImage(path.c_str(), header, pixels, true).Ok());
    return pixels;
}

// Narrows its arguments without checking them, so that a test can write a header the decoder will
// refuse, such as one with 17 levels. Fields not set here are zero from the braces.
ImageHeader Header(int width, int height, int bitsPerPixel, int levels) {
    ImageHeader header{};
    header.magic[0] = 'Z';
    header.magic[1] = 'R';
    header.magic[2] = 'K';
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.bitsPerPixel = uint8_t(bitsPerPixel);
    header.levels = uint8_t(levels);
    header.valueBits = 8;
    return header;
}

// In a dying child: print how many GL calls were made by the time it exits.
void CountGlCallsToExit() {
    // Never deleted, so the count can still be read while the process is exiting. Being static
    // also lets the lambda use it without a capture, and the recorder is created only when the
    // child calls this function.
    static GlRecorder* rec = new GlRecorder;
    ReportAtExit([] { return "GL calls: " + std::to_string(rec->calls.size()); });
}

} // namespace

TEST(ImageTexture, Load24BitIssuesTheUploadWithTheDecodedPixels) {
    ScratchDir dir;
    const std::string path = (dir.path / "colour.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(16, 8, 3), 16, 8, 3).Ok());
    const std::vector<uint8_t> decoded = Decoded(path);
    // The file holds three bytes per pixel, but the decoder returns four, ready for upload as
    // BGRA.
    ASSERT_EQ(decoded.size(), 16u * 8 * 4);
    // Each pass has its own recorder, so the texture name is 1 both times. The pixels must not
    // depend on mipmapping; only the upload calls do.
    for (bool mipmapped : {false, true}) {
        GlRecorder rec;
        ImageTexture* texture = ImageTexture::Load(path.c_str(), 3, mipmapped);
        ExpectLoadCalls(rec, 16, 8, mipmapped, decoded);
        EXPECT_EQ(texture->pixels, decoded);
        EXPECT_EQ(texture->width, 16);
        EXPECT_EQ(texture->height, 8);
        EXPECT_EQ(texture->components, 3);
        EXPECT_EQ(texture->mipmapped, mipmapped);
        EXPECT_EQ(texture->glName, 1u);
        EXPECT_EQ(std::string(texture->header.magic, 3), "ZRK");
        EXPECT_EQ(texture->header.bitsPerPixel, 24);
        EXPECT_EQ(texture->header.width, 16);
        texture->Release();
    }
}

// The three channels get different values so that a swapped order is visible. Red, green, blue
// 255, 128, 0 in the file must become blue, green, red 0, 128, 255 in memory, with 0 as the fourth
// byte.
TEST(ImageTexture, ChannelOneIsRed) {
    ScratchDir dir;
    const std::string path = (dir.path / "orange.zrk").string();
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 8 * 8; ++i)
        rgb.insert(rgb.end(), {255, 128, 0});
    ASSERT_TRUE(WriteZrk(path, rgb, 8, 8, 3).Ok());
    GlRecorder rec;
    ImageTexture* texture = ImageTexture::Load(path.c_str(), 3, false);
    ASSERT_EQ(texture->pixels.size(), 8u * 8 * 4);
    for (size_t i = 0; i < texture->pixels.size(); i += 4) {
        EXPECT_EQ(
            std::vector<uint8_t>(texture->pixels.begin() + i, texture->pixels.begin() + i + 4),
            (std::vector<uint8_t>{0, 128, 255, 0}))
            << "pixel " << i / 4;
    }
    texture->Release();
}

// The decoder gives one byte per pixel here, 128 in all, and Load turns each v into v, v, v, 0,
// which makes 512. Both depths can then share one upload format. The header keeps the file's 8
// bits, so it describes the file and not the pixels in memory.
TEST(ImageTexture, Load8BitWidensGreyToBlueGreenRed) {
    ScratchDir dir;
    const std::string path = (dir.path / "grey.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 16, 1), 8, 16, 1).Ok());
    const std::vector<uint8_t> grey = Decoded(path);
    ASSERT_EQ(grey.size(), 8u * 16);
    std::vector<uint8_t> wide;
    for (uint8_t v : grey)
        wide.insert(wide.end(), {v, v, v, 0});
    for (bool mipmapped : {false, true}) {
        GlRecorder rec;
        ImageTexture* texture = ImageTexture::Load(path.c_str(), 3, mipmapped);
        ExpectLoadCalls(rec, 8, 16, mipmapped, wide);
        EXPECT_EQ(texture->pixels, wide);
        EXPECT_EQ(texture->header.bitsPerPixel, 8);
        texture->Release();
    }
}

// Loading the same path twice shares nothing: each object has its own GL name and must be released
// separately.
TEST(ImageTexture, TwoLoadsGiveTwoNamesAndReleaseDeletesItsOwn) {
    ScratchDir dir;
    const std::string path = (dir.path / "twice.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 8, 3), 8, 8, 3).Ok());
    GlRecorder rec;
    ImageTexture* first = ImageTexture::Load(path.c_str(), 3, false);
    ImageTexture* second = ImageTexture::Load(path.c_str(), 3, false);
    EXPECT_NE(first->glName, second->glName);
    // The newer texture is the one left bound.
    EXPECT_EQ(rec.Named("glBindTexture").back().args, (std::vector<double>{GL_TEXTURE_2D, 2}));
    // Drops the calls of both loads, so the dump below can be compared as a whole: one delete,
    // with count 1 and name 1.
    rec.Clear();
    first->Release();
    EXPECT_EQ(rec.Dump(), "glDeleteTextures(1, 1)\n");
    second->Release();
}

TEST(ImageTextureDeathTest, MissingFileIsRunTimeError2BeforeAnyGlCall) {
    ScratchDir dir;
    const std::string path = (dir.path / "absent.zrk").string();
    // The statement runs in a child process, so its exit does not end the test run. The pattern is
    // matched against the child's error output, where the GL count comes last because it is
    // printed at exit.
    EXPECT_EXIT(
        {
            CountGlCallsToExit();
            ImageTexture::Load(path.c_str(), 3, false);
        },
        testing::ExitedWithCode(2),
        "Error: Runtime error 2 at 0x[0-9A-F]+\n[^\n]*/absent.zrk: no such file\n.*GL calls: 0");
}

// One byte is cut from a valid file, the smallest shortage there is. The size is taken after the
// cut, so the message must say n of n + 1 bytes, where n is what is left on disk.
TEST(ImageTextureDeathTest, ShortFileIsRunTimeError100BeforeAnyGlCall) {
    ScratchDir dir;
    const std::string path = (dir.path / "short.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 8, 3), 8, 8, 3).Ok());
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    bytes.pop_back();
    WriteFileBytes(path, bytes);
    EXPECT_EXIT(
        {
            CountGlCallsToExit();
            ImageTexture::Load(path.c_str(), 3, false);
        },
        testing::ExitedWithCode(100),
        "Error: Runtime error 100 at 0x[0-9A-F]+\n[^\n]*/short.zrk: ends after " +
            std::to_string(bytes.size()) + " of " + std::to_string(bytes.size() + 1) +
            " bytes\n.*GL calls: 0");
}

// Height 0, and files the decoder refuses: too many levels, a size that the levels do not
// divide. A refusal says why on the line after the box text.
TEST(ImageTextureDeathTest, UnusableFileIsFatal) {
    // The name serves as file name and as label in a failure message. The detail is a regular
    // expression, not plain text, and includes the newline that ends the message.
    struct Case {
        const char* name;
        ImageHeader header;
        const char* detail;
    };
    const Case cases[] = {
        {"height0.zrk", Header(8, 0, 24, 0), "[^\n]*/height0.zrk: a picture of height 0\n"},
        {"levels.zrk", Header(8, 8, 24, 17), "[^\n]*/levels.zrk: [^\n]*levels[^\n]*\n"},
        {"odd.zrk", Header(12, 8, 8, 2), "[^\n]*/odd.zrk: size 12 x 8 [^\n]*\n"},
        // Another depth once loaded as a black texture.
        {"depth16.zrk", Header(8, 4, 16, 0),
         "[^\n]*/depth16.zrk: 16 bits per pixel, only 8 and 24 exist\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = (dir.path / c.name).string();
        // Written raw because these headers are meant to be unusable, while the other tests rely
        // on WriteZrk to produce a valid file.
        WriteRawZrk(path, c.header, 3 * 19 * 8);
        // The detail is followed directly by the GL count, with no wildcard between them, so
        // nothing else may be printed after the reason.
        EXPECT_EXIT(
            {
                CountGlCallsToExit();
                ImageTexture::Load(path.c_str(), 3, false);
            },
            testing::ExitedWithCode(1),
            std::string("mvxTexture: Could not load Texture\n") + c.detail + "GL calls: 0")
            << c.name;
    }
}
