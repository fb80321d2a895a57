// ZRK files on disk: header layout, write-then-read, decoding, and files the codec refuses.
#include "codec/Zrk.h"
#include "support/CodecFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// 2 x 2 grey, L = 0, B = 8: approximation 200 at scale 1, then a run of three zeros.
// Every pixel decodes to 200 / 2 = 100.
std::vector<uint8_t> TinyGrayFile() {
    ImageHeader header = MakeHeader(2, 2, 8, 0, 8);
    // Two symbols of 2 bits fit in one byte, the first in the low bits. At B = 8 each value takes
    // a whole byte, so the file is 34 header bytes, 16 of table, 1 of symbols and 2 of values: 53
    // in all.
    header.symbolCount[0] = 2;
    header.valueCount[0] = 2;
    std::vector<uint8_t> bytes = HeaderBytes(header);
    // A channel stores L + 2 scales, hence two doubles at L = 0.
    const double table[2] = {1.0, 1.0};
    const uint8_t* tableBytes = reinterpret_cast<const uint8_t*>(table);
    bytes.insert(bytes.end(), tableBytes, tableBytes + sizeof table);
    bytes.push_back(uint8_t(ZrkSymbol::Positive) | uint8_t(ZrkSymbol::ZeroRun) << 2);
    bytes.push_back(200);
    // A zero run is stored as its length less one: 2 stands for three zeros, which with the
    // approximation fill the four coefficients of the 2 x 2 plane.
    bytes.push_back(2);
    return bytes;
}

struct Decoded {
    ZrkResult result;
    ImageHeader header{};
    // The sevens are a marker: a refused or failed decode must leave them as they are. There are
    // three, one fewer than the tiny picture needs, so a successful decode also has to resize the
    // vector.
    std::vector<uint8_t> pixels = {7, 7, 7};
};

// Goes through a real file so that the error messages, which quote the file name, can be checked.
// The final true lets DecodeImage size the pixel vector itself.
Decoded DecodeFileBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = CodecTempPath(name);
    WriteAllBytes(path, bytes);
    Decoded decoded;
    decoded.result = DecodeImage(path.c_str(), decoded.header, decoded.pixels, true);
    std::remove(path.c_str());
    return decoded;
}

// What WriteImage needs for one picture. A grey picture fills only planes[0] and tables[0]; the
// other planes stay empty and the other tables zero.
struct Quantized {
    int W, H, L, B, channels;
    std::vector<int32_t> planes[3];
    double tables[3][kScaleTableSize] = {};
};

// Runs the encoder's steps by hand, without a threshold, to keep the exact integers and scales
// that a file must give back. W and H must be multiples of 2^(L + 1), for example of 8 at L = 2,
// or the writer refuses the picture.
Quantized QuantizePicture(int W, int H, int channels, int L, int B) {
    Quantized q{W, H, L, B, channels, {}, {}};
    std::vector<uint8_t> pixels = MakeTestPicture(W, H, channels);
    for (int c = 0; c < channels; ++c) {
        std::vector<double> real(size_t(W) * H);
        for (size_t p = 0; p < real.size(); ++p)
            real[p] = pixels[p * channels + c];
        // The transform works in place: source and destination are the same plane.
        ForwardTransform(real.data(), real.data(), W, H, W, H, L);
        q.planes[c].resize(real.size());
        Quantize(real.data(), q.planes[c].data(), W, H, L, B, q.tables[c]);
    }
    return q;
}

ZrkResult WriteQuantized(const std::string& path, const Quantized& q) {
    const bool colour = q.channels == 3;
    // A grey picture passes null for planes 2 and 3, since its vectors for them are empty.
    return WriteImage(path.c_str(), q.planes[0].data(), colour ? q.planes[1].data() : nullptr,
                      colour ? q.planes[2].data() : nullptr, q.W, q.H, colour ? 24 : 8, q.L,
                      q.tables[0], q.tables[1], q.tables[2], q.B);
}

// Writes the picture, then checks the header, the file size and the streams separately. The
// expected counts come from a second run of EncodeSymbols, not from the header under test. An
// ASSERT that fails in here ends only this helper, not the test that called it.
void ExpectReadsBack(const Quantized& q) {
    const std::string path = CodecTempPath("roundtrip.zrk");
    ASSERT_TRUE(WriteQuantized(path, q).Ok());

    ImageHeader header{};
    ASSERT_TRUE(ReadImageHeader(path.c_str(), header).Ok());
    EXPECT_EQ(std::memcmp(header.magic, "ZRK", 3), 0);
    EXPECT_EQ(header.width, q.W);
    EXPECT_EQ(header.height, q.H);
    EXPECT_EQ(header.bitsPerPixel, q.channels == 3 ? 24 : 8);
    EXPECT_EQ(header.levels, q.L);
    EXPECT_EQ(header.valueBits, q.B);
    for (int c = 0; c < 3; ++c) {
        // For channels the picture lacks, both stay 0, so a grey header must hold zero counts for
        // channels 2 and 3.
        uint32_t S = 0, V = 0;
        if (c < q.channels) {
            std::vector<uint8_t> symbols(q.planes[c].size()), values(q.planes[c].size());
            EncodeSymbols(q.planes[c].data(), symbols.data(), S, values.data(), V, q.W, q.H, q.B);
        }
        EXPECT_EQ(header.symbolCount[c], S) << "channel " << c + 1;
        EXPECT_EQ(header.valueCount[c], V) << "channel " << c + 1;
    }
    // Equality, not a lower bound: the writer may leave no stray bytes behind the last section.
    EXPECT_EQ(ReadAllBytes(path).size(), ImageFileSize(header));

    const size_t size = size_t(q.W) * q.H;
    // Fill the output with values the reader has to overwrite, so that whatever it skips shows up
    // below.
    std::vector<int32_t> planes[3];
    double tables[3][kScaleTableSize];
    for (int c = 0; c < 3; ++c) {
        planes[c].assign(size, -77);
        std::fill(std::begin(tables[c]), std::end(tables[c]), -5.0);
    }
    ASSERT_TRUE(ReadCoefficientStreams(path.c_str(), planes[0].data(), planes[1].data(),
                                       planes[2].data(), tables[0], tables[1], tables[2], size)
                    .Ok());
    for (int c = 0; c < q.channels; ++c) {
        EXPECT_EQ(planes[c], q.planes[c]) << "channel " << c + 1;
        // Only the first L + 2 scales of a table are in the file. At L = 2 entries 0 to 3 must
        // match and entries 4 and up must still hold -5.
        for (int i = 0; i < kScaleTableSize; ++i)
            EXPECT_EQ(tables[c][i], i < q.L + 2 ? q.tables[c][i] : -5.0) << c << " " << i;
    }
    // Reading a grey file must not touch the buffers of channels 2 and 3, even though the caller
    // supplied them.
    for (int c = q.channels; c < 3; ++c)
        EXPECT_EQ(planes[c], std::vector<int32_t>(size, -77));
    std::remove(path.c_str());
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t n = 0; n < a.size(); ++n)
        sum += (double(a[n]) - b[n]) * (double(a[n]) - b[n]);
    return 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

} // namespace

TEST(CodecFile, HeaderFieldsSitAtTheirOffsets) {
    // Each byte of the fields set here is different, so a swapped byte order or a shifted field
    // changes the result. Multi-byte fields are little-endian: width 0x0201 is stored as 1, 2.
    ImageHeader header = MakeHeader(0x0201, 0x0403, 24, 5, 7);
    header.symbolCount[0] = 0x08070605;
    header.symbolCount[2] = 0x0C0B0A09;
    header.valueCount[1] = 0x100F0E0D;
    std::vector<uint8_t> bytes = HeaderBytes(header);
    const std::vector<uint8_t> expected = {'Z', 'R', 'K', 1,  2,  3, 4,  24, 5,  5, 6, 7,
                                           8,   0,   0,   0,  0,  9, 10, 11, 12, 0, 0, 0,
                                           0,   13,  14,  15, 16, 0, 0,  0,  0,  7};
    EXPECT_EQ(bytes, expected);
    ImageHeader parsed{};
    // Parsing and serialising again must give the same 34 bytes, which catches a parser that
    // disagrees with the serialiser about an offset.
    ParseImageHeader(bytes.data(), parsed);
    EXPECT_EQ(HeaderBytes(parsed), expected);
}

TEST(CodecFile, TinyFileDecodesToItsKnownPixels) {
    Decoded decoded = DecodeFileBytes(TinyGrayFile(), "tiny.zrk");
    ASSERT_TRUE(decoded.result.Ok()) << decoded.result.message;
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{100, 100, 100, 100}));
    EXPECT_EQ(decoded.header.width, 2);
    EXPECT_EQ(decoded.header.symbolCount[0], 2u);
}

// The reader does not insist on the magic, ignores the counts of channels a grey file lacks, and
// does not mind bytes after the last section. Each change must leave the decoded pixels the same.
TEST(CodecFile, IrrelevantBytesChangeNothing) {
    const std::vector<uint8_t> base = TinyGrayFile();
    const Decoded reference = DecodeFileBytes(base, "base.zrk");
    ASSERT_TRUE(reference.result.Ok());
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    const std::vector<Case> cases = {
        {"wrong magic", [](auto& b) { std::memcpy(b.data(), "PNG", 3); }},
        {"unused count fields",
         [](auto& b) {
             // Bytes 13 to 20 are the symbol counts of channels 2 and 3, bytes 25 to 32 their
             // value counts. The same fields are checked once the depth is 24.
             std::memset(b.data() + 13, 0xFF, 8);
             std::memset(b.data() + 25, 0xAB, 8);
         }},
        {"trailing bytes", [](auto& b) { b.insert(b.end(), 100, 0x5A); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = base;
        c.change(bytes);
        Decoded decoded = DecodeFileBytes(bytes, "changed.zrk");
        ASSERT_TRUE(decoded.result.Ok()) << c.name << ": " << decoded.result.message;
        EXPECT_EQ(decoded.pixels, reference.pixels) << c.name;
    }
}

TEST(CodecFile, ReadErrorsCarryTheirIoNumbers) {
    // The three short files stop at different points: 52 of 53 bytes, 20 of the 34 header bytes,
    // and none. All must report the same status and number.
    std::vector<uint8_t> lacksOneByte = TinyGrayFile();
    lacksOneByte.pop_back();
    std::vector<uint8_t> halfHeader = TinyGrayFile();
    halfHeader.resize(20);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"lacks one byte of its last value section", lacksOneByte},
        {"ends inside the header", halfHeader},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        Decoded decoded = DecodeFileBytes(c.bytes, "short.zrk");
        EXPECT_EQ(decoded.result.status, ZrkStatus::TooShort) << c.name;
        EXPECT_EQ(decoded.result.IoErrorNumber(), 100) << c.name;
        EXPECT_NE(decoded.result.message.find("short.zrk"), std::string::npos);
    }
    ImageHeader header;
    std::vector<uint8_t> pixels;
    ZrkResult missing = DecodeImage("/nonexistent/none.zrk", header, pixels, true);
    EXPECT_EQ(missing.status, ZrkStatus::NotFound);
    EXPECT_EQ(missing.IoErrorNumber(), 2);
    EXPECT_EQ(ReadImageHeader("/nonexistent/none.zrk", header).IoErrorNumber(), 2);
}

// Each case breaks the valid tiny header and leaves the streams behind it alone. The status must
// be Refused with I/O number 0, not TooShort, even where the changed header asks for more bytes
// than the file has: the rules are applied before the length is.
TEST(CodecFile, HeadersWithoutARuleAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        std::function<void(ImageHeader&)> change;
    };
    const std::vector<Case> cases = {
        {"17 levels", [](ImageHeader& h) { h.levels = 17; }},
        {"255 levels", [](ImageHeader& h) { h.levels = 255; }},
        {"width not a multiple", [](ImageHeader& h) { h.width = 3; }},
        {"height not a multiple for the levels", [](ImageHeader& h) { h.levels = 1; }},
        {"value width 0", [](ImageHeader& h) { h.valueBits = 0; }},
        {"value width 9", [](ImageHeader& h) { h.valueBits = 9; }},
        {"more symbols than coefficients", [](ImageHeader& h) { h.symbolCount[0] = 5; }},
        {"more values than coefficients", [](ImageHeader& h) { h.valueCount[0] = 0xFFFFFFFF; }},
        {"too large to decode",
         [](ImageHeader& h) {
             // 65534 is the largest even number a 16-bit field holds. It meets the multiple-of-2
             // rule for L = 0, so only the size limit can refuse this header.
             h.width = 65534;
             h.height = 65534;
         }},
        {"colour channel 3 counts too large",
         [](ImageHeader& h) {
             h.bitsPerPixel = 24;
             // One more than the 4 coefficients of a 2 x 2 plane. At 24 bits the third channel's
             // counts matter.
             h.valueCount[2] = 5;
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = TinyGrayFile();
        ImageHeader header{};
        ParseImageHeader(bytes.data(), header);
        c.change(header);
        SerializeImageHeader(header, bytes.data());
        Decoded decoded = DecodeFileBytes(bytes, "refused.zrk");
        EXPECT_EQ(decoded.result.status, ZrkStatus::Refused) << c.name;
        EXPECT_EQ(decoded.result.IoErrorNumber(), 0) << c.name;
        EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{7, 7, 7})) << c.name;
        // The rule check alone must refuse the header too, with no file involved.
        EXPECT_FALSE(CheckImageHeader(header).Ok()) << c.name;
    }
}

TEST(CodecFile, LargeImageInAShortFileFailsBeforeAllocating) {
    std::vector<uint8_t> bytes = TinyGrayFile();
    ImageHeader header{};
    ParseImageHeader(bytes.data(), header);
    header.width = header.height = 4096;
    // Both counts equal the number of coefficients, 16777216, the most the rules allow, so the
    // header passes. The file would then need about 21 MB but has 53 bytes, and the length check
    // must stop it while the pixels are still untouched.
    header.symbolCount[0] = header.valueCount[0] = 4096 * 4096;
    SerializeImageHeader(header, bytes.data());
    Decoded decoded = DecodeFileBytes(bytes, "bigshort.zrk");
    EXPECT_EQ(decoded.result.IoErrorNumber(), 100);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{7, 7, 7}));
}

// Another depth used to pass and leave a black texture: it is refused, naming the file.
TEST(CodecFile, OtherBitsPerPixelAreRefusedWithTheName) {
    for (const uint8_t depth : {0, 16, 32}) {
        std::vector<uint8_t> bytes = TinyGrayFile();
        // Byte 7 is the depth field.
        bytes[7] = depth;
        Decoded decoded = DecodeFileBytes(bytes, "depth.zrk");
        EXPECT_EQ(decoded.result.status, ZrkStatus::Refused) << int(depth);
        EXPECT_NE(decoded.result.message.find("depth.zrk"), std::string::npos)
            << decoded.result.message;
        // std::to_string promotes the byte to int, so the text has "16" and not the character with
        // that code.
        EXPECT_NE(decoded.result.message.find(std::to_string(depth) +
                                              " bits per pixel, only 8 and 24 exist"),
                  std::string::npos)
            << decoded.result.message;
        EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{7, 7, 7}));
    }
}

// With the last argument false the vector is the caller's and is not resized: 3 bytes for 4 pixels
// are refused and left alone, exactly 4 are filled.
TEST(CodecFile, CallerBufferMustBeLargeEnough) {
    const std::string path = CodecTempPath("buffer.zrk");
    WriteAllBytes(path, TinyGrayFile());
    ImageHeader header;
    std::vector<uint8_t> small(3, 7), exact(4, 7);
    EXPECT_EQ(DecodeImage(path.c_str(), header, small, false).status, ZrkStatus::Refused);
    EXPECT_EQ(small, std::vector<uint8_t>(3, 7));
    EXPECT_TRUE(DecodeImage(path.c_str(), header, exact, false).Ok());
    EXPECT_EQ(exact, std::vector<uint8_t>(4, 100));
    std::remove(path.c_str());
}

TEST(CodecFile, DecodingFromMemoryMatchesTheFile) {
    const std::vector<uint8_t> bytes = TinyGrayFile();
    ImageHeader header;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), header, pixels, true).Ok());
    EXPECT_EQ(pixels, DecodeFileBytes(bytes, "memory.zrk").pixels);
    // One byte less than the file needs must be noticed from the size argument, as there is no end
    // of file to run into.
    EXPECT_EQ(DecodeImageBytes(bytes.data(), bytes.size() - 1, header, pixels, true).status,
              ZrkStatus::TooShort);
}

TEST(CodecFile, GrayWriteThenReadGivesBackPlanesAndTables) {
    ExpectReadsBack(QuantizePicture(32, 16, 1, 2, 6));
}

TEST(CodecFile, ColourWriteThenReadCarriesTheFinalCounts) {
    Quantized q = QuantizePicture(64, 32, 3, 3, 5);
    ExpectReadsBack(q);
    // The header on disk was rewritten after channels 2 and 3 were encoded.
    const std::string path = CodecTempPath("counts.zrk");
    // ExpectReadsBack has removed its own file, so the picture is written once more.
    ASSERT_TRUE(WriteQuantized(path, q).Ok());
    std::vector<uint8_t> bytes = ReadAllBytes(path);
    ImageHeader header{};
    ParseImageHeader(bytes.data(), header);
    for (int c = 1; c < 3; ++c) {
        EXPECT_GT(header.symbolCount[c], 0u);
        EXPECT_GT(header.valueCount[c], 0u);
    }
    std::remove(path.c_str());
}

TEST(CodecFile, EncodedPicturesDecodeCloseToTheirSource) {
    struct Case {
        int W, H, channels, L, B;
        double threshold, minimumPsnr;
    };
    const Case cases[] = {
        {64, 32, 1, 2, 8, 0, 35}, {64, 64, 3, 3, 8, 0.5, 33}, {32, 32, 3, 0, 4, 0, 18}};
    for (const Case& c : cases) {
        const std::string path = CodecTempPath("picture.zrk");
        std::vector<uint8_t> source = MakeTestPicture(c.W, c.H, c.channels);
        ASSERT_TRUE(
            EncodePixels(path.c_str(), source.data(), c.W, c.H, c.channels, c.L, c.B, c.threshold)
                .Ok());
        ImageHeader header;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(DecodeImage(path.c_str(), header, pixels, true).Ok());
        std::vector<uint8_t> decoded(source.size());
        for (size_t p = 0; p < size_t(c.W) * c.H; ++p) {
            if (c.channels == 1) {
                decoded[p] = pixels[p];
            } else {
                // Colour pixels come out as four bytes with the channels reversed and a zero last,
                // while the source has three in order. For p = 1 and ch = 0, decoded[3] is taken
                // from pixels[6].
                for (int ch = 0; ch < 3; ++ch)
                    decoded[3 * p + ch] = pixels[4 * p + 2 - ch];
                EXPECT_EQ(pixels[4 * p + 3], 0);
            }
        }
        EXPECT_GT(Psnr(source, decoded), c.minimumPsnr) << c.W << "x" << c.H << " B=" << c.B;
        std::remove(path.c_str());
    }
}

TEST(CodecFile, WriteToAFullDeviceIsAnIncompleteWrite) {
    // On Linux /dev/full opens normally and fails each write for lack of space. A picture this
    // small may sit in a stream buffer until the flush or close, so an error there has to be
    // reported as well.
    Quantized q = QuantizePicture(16, 16, 1, 1, 8);
    ZrkResult full = WriteQuantized("/dev/full", q);
    EXPECT_EQ(full.status, ZrkStatus::WriteFailed);
    EXPECT_EQ(full.IoErrorNumber(), 101);
}

TEST(CodecFile, WriteIntoAMissingFolderFails) {
    Quantized q = QuantizePicture(16, 16, 1, 1, 8);
    // Here the open itself fails, yet the caller sees the same number as for an incomplete write.
    EXPECT_EQ(WriteQuantized("/nonexistent/dir/out.zrk", q).IoErrorNumber(), 101);
}

TEST(CodecFile, WriterRefusesFilesTheReaderCouldNotRead) {
    Quantized q = QuantizePicture(16, 16, 1, 1, 8);
    const std::string path = CodecTempPath("refused_write.zrk");
    struct Case {
        int W, H, bitsPerPixel, L, B;
    };
    // One broken rule per case: depth, levels, value width above and below its range, a height of
    // 12 that is no multiple of 8 at L = 2, and a width beyond a 16-bit field. The last also
    // claims far more than the 256 coefficients in the plane, so the refusal must come before the
    // plane is read.
    const Case cases[] = {{16, 16, 16, 1, 8}, {16, 16, 8, 17, 8}, {16, 16, 8, 1, 9},
                          {16, 16, 8, 1, 0},  {16, 12, 8, 2, 8},  {70000, 16, 8, 1, 8}};
    for (const Case& c : cases) {
        ZrkResult result = WriteImage(path.c_str(), q.planes[0].data(), nullptr, nullptr, c.W, c.H,
                                      c.bitsPerPixel, c.L, q.tables[0], nullptr, nullptr, c.B);
        EXPECT_EQ(result.status, ZrkStatus::Refused) << c.W << " " << c.bitsPerPixel;
        EXPECT_TRUE(ReadAllBytes(path).empty()); // nothing was created
    }
}

TEST(CodecFile, StreamsOfAnotherSizeAreRefused) {
    const std::string path = CodecTempPath("othersize.zrk");
    WriteAllBytes(path, TinyGrayFile());
    // The file holds 4 coefficients and the caller announces 16. The size has to match, so even a
    // buffer with room to spare is refused, and the threes show that nothing was written to it.
    std::vector<int32_t> plane(16, 3);
    double table[kScaleTableSize];
    ZrkResult result = ReadCoefficientStreams(path.c_str(), plane.data(), nullptr, nullptr, table,
                                              nullptr, nullptr, plane.size());
    EXPECT_EQ(result.status, ZrkStatus::Refused);
    EXPECT_EQ(plane, std::vector<int32_t>(16, 3));
    std::remove(path.c_str());
}
