// The generated data/: every picture of the load table and the soundtrack, checked as the
// presentation will use them.
#include "codec/Zrk.h"
#include "support/SoundtrackFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The presentation's picture table, by file name.
const char* const kPictures[] = {
#define PICTURE(name, slot, mipmapped) #name,
#include "effects/PictureTable.h"
#undef PICTURE
};

struct Decoded {
    ImageHeader header{};
    std::vector<uint8_t> bgrx;
    int Side() const { return header.width; }
    // Mean of R, G and B over a rectangle.
    double Mean(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += bgrx[(static_cast<size_t>(y) * Side() + x) * 4 + c];
        return sum / ((x1 - x0) * (y1 - y0) * 3.0);
    }
    // Mean absolute difference between two columns.
    double ColumnStep(int a, int b) const {
        double sum = 0;
        for (int y = 0; y < Side(); ++y)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(bgrx[(static_cast<size_t>(y) * Side() + a) * 4 + c] -
                                bgrx[(static_cast<size_t>(y) * Side() + b) * 4 + c]);
        return sum / (Side() * 3.0);
    }
};

Decoded Decode(const std::string& name) {
    Decoded d;
    ZrkResult result = DecodeImage(BuiltDataPath(name + ".zrk").c_str(), d.header, d.bgrx, true);
    EXPECT_TRUE(result.Ok()) << name << ": " << result.message;
    return d;
}

TEST(Data, EveryPictureOfTheLoadTableDecodesAtALegalSize) {
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(BuiltDataPath(std::string(name) + ".zrk")));
        Decoded d = Decode(name);
        const ImageHeader& h = d.header;
        EXPECT_EQ(std::string(h.magic, 3), "ZRK");
        EXPECT_EQ(h.bitsPerPixel, 24);
        EXPECT_EQ(h.width, h.height);
        // OpenGL 1.1 needs powers of two; these are the sizes the painter uses.
        EXPECT_TRUE(h.width == 256 || h.width == 512) << h.width;
        EXPECT_LE(h.levels, kMaxLevels);
        EXPECT_EQ(h.width % (1 << (h.levels + 1)), 0);
        EXPECT_GE(h.valueBits, 1);
        EXPECT_LE(h.valueBits, 8);
        EXPECT_TRUE(CheckImageHeader(h).Ok());
        ASSERT_EQ(d.bgrx.size(), static_cast<size_t>(h.width) * h.height * 4);
        // Not an empty picture: something is drawn on it.
        double lo = 255, hi = 0;
        int block = h.width / 8;
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                double m = d.Mean(bx * block, by * block, (bx + 1) * block, (by + 1) * block);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        EXPECT_GT(hi - lo, 8.0);
    }
}

// Overlays drawn as squares with additive blending must fade to black at their border, or the
// square shows; the logo and strips are drawn on white and must be white there.
TEST(Data, PicturesMeetTheBackgroundTheyAreDrawnOn) {
    struct Case {
        const char* name;
        double low, high; // allowed mean of the outer border
    };
    const Case cases[] = {{"dirt", 0, 3},      {"dirt2", 0, 3},     {"dirt5", 0, 3},
                          {"flare", 0, 2},     {"alogo", 250, 255}, {"aleft", 250, 255},
                          {"aright", 250, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.name);
        int n = d.Side(), e = n / 64;
        double border = (d.Mean(0, 0, n, e) + d.Mean(0, n - e, n, n) + d.Mean(0, e, e, n - e) +
                         d.Mean(n - e, e, n, n - e)) /
                        4;
        EXPECT_GE(border, c.low);
        EXPECT_LE(border, c.high);
    }
}

// The tube repeats dirt3 and dirt4 round and along itself: their opposite edges must meet
// like neighbouring columns do.
TEST(Data, TubeTexturesTileWithoutSeams) {
    for (const char* name : {"dirt3", "dirt4"}) {
        SCOPED_TRACE(name);
        Decoded d = Decode(name);
        int n = d.Side();
        double inside = (d.ColumnStep(n / 2, n / 2 + 1) + d.ColumnStep(n / 4, n / 4 + 1)) / 2;
        EXPECT_LT(d.ColumnStep(n - 1, 0), 2.5 * inside + 2.0);
    }
}

// ---- Soundtrack ----------------------------------------------------------------------------

TEST(Data, SoundtrackIsLongEnoughStereoAndNeverClips) {
    const Track& t = Soundtrack();
    ASSERT_EQ(t.rate, 44100);
    EXPECT_EQ(t.channels, 2);
    // The presentation ends at 306.1 s and may ask for one more 15 ms step after that.
    EXPECT_GE(t.Seconds(), 306.4);
    EXPECT_LT(t.Seconds(), 320.0);
    EXPECT_LT(t.peak, std::pow(10.0, -1.0 / 20.0)); // below -1 dBFS
}

double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(Data, SoundtrackIsQuietUnderThePlatesAndTheFinaleAndFadesOut) {
    const Track& t = Soundtrack();
    ASSERT_GE(t.Seconds(), 306.4);
    double urchin = t.Rms(225, 250), tube = t.Rms(260, 288);
    EXPECT_LT(Decibels(t.Rms(208, 218) / urchin), -10.0);
    EXPECT_LT(Decibels(t.Rms(292, 303) / tube), -10.0);
    // Music, not silence, under the quiet scenes.
    EXPECT_GT(Decibels(t.Rms(208, 218) / urchin), -40.0);
    double end = t.Seconds();
    EXPECT_LT(Decibels(t.Rms(end - 0.5, end) / t.Rms(295, 300)), -20.0);
}

} // namespace
