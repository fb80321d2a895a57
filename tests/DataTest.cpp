// The generated data/: every picture of the load table and the soundtrack, checked as the
// presentation will use them.
#include "codec/Zrk.h"
#include "effects/Pictures.h"
#include "effects/Gem.h"
#include "effects/GlowBall.h"
#include "effects/Logo.h"
#include "effects/Plates.h"
#include "effects/Ribbon.h"
#include "effects/Tube.h"
#include "effects/Tunnel.h"
#include "effects/Urchin.h"
#include "shell/Program.h"
#include "soundtrack/BeatSchedule.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string DataPath(const std::string& name) {
    return std::string(OSTREL_BUILD_DIR) + "/data/" + name;
}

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
    ZrkResult result = DecodeImage(DataPath(name + ".zrk").c_str(), d.header, d.bgrx, true);
    EXPECT_TRUE(result.Ok()) << name << ": " << result.message;
    return d;
}

TEST(Data, EveryPictureOfTheLoadTableDecodesAtALegalSize) {
    for (const PictureFile& picture : pictureFiles) {
        const char* name = picture.name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(DataPath(std::string(name) + ".zrk")));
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

struct Track {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono; // (left + right) / 2
    float peak = 0;
    double Seconds() const { return static_cast<double>(mono.size()) / rate; }
    double Rms(double from, double to) const {
        size_t a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += static_cast<double>(mono[i]) * mono[i];
        return std::sqrt(sum / (b - a));
    }
};

const Track& Soundtrack() {
    static Track track;
    static bool loaded = false;
    if (loaded)
        return track;
    loaded = true;
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (h == nullptr)
        return track;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, DataPath("velmorath.mp3").c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(h, &track.rate, &track.channels, &encoding);
        std::vector<float> buffer(8192);
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(h, buffer.data(), buffer.size() * sizeof(float), &done);
            size_t frames = done / sizeof(float) / 2;
            for (size_t i = 0; i < frames; ++i) {
                float l = buffer[2 * i], rr = buffer[2 * i + 1];
                track.peak = std::max({track.peak, std::fabs(l), std::fabs(rr)});
                track.mono.push_back(0.5f * (l + rr));
            }
            if (r != MPG123_OK)
                break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return track;
}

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

// Where the loudness of the high-passed signal jumps most within `reach` of `expected`:
// the ratio of the energy just after each 1 ms step to the energy of the 30 ms before it.
double OnsetNear(const Track& t, double expected, double reach) {
    const int hop = static_cast<int>(t.rate / 1000);
    auto energy = [&](long from, long count) {
        double sum = 1e-12;
        for (long i = std::max(1L, from); i < from + count && i < static_cast<long>(t.mono.size());
             ++i) {
            double d = t.mono[i] - t.mono[i - 1];
            sum += d * d;
        }
        return sum / count;
    };
    double best = -1e9, bestTime = -1;
    long first = static_cast<long>((expected - reach) * t.rate);
    long last = static_cast<long>((expected + reach) * t.rate);
    for (long at = first; at <= last; at += hop) {
        double rise = std::log(energy(at, 5 * hop)) - std::log(energy(at - 30 * hop, 30 * hop));
        if (rise > best) {
            best = rise;
            bestTime = static_cast<double>(at) / t.rate;
        }
    }
    return bestTime;
}

// Events of the beat clocks, where the presentation's own timeline at 15 ms frames shows them,
// are onsets of the music.
TEST(Data, SoundtrackBeatsFallOnTheTimelinesClocks) {
    const Track& t = Soundtrack();
    ASSERT_GE(t.Seconds(), 306.4);
    const BeatClocks clocks = SimulateBeatClocks();
    const struct {
        const char* what;
        const std::vector<double>& times;
        std::size_t count; // the first ones only: the later bursts are soft sweeps
        double reach;      // the leaps fall between the steps' kicks
    } kinds[] = {
        {"flash of the built-in beat", clocks.openingFlashes, 99, 0.1},
        {"tile burst", clocks.tileBursts, 2, 0.1},
        {"cloud pulse of the gem", clocks.gemPulses, 99, 0.1},
        {"jump of the glow ball", clocks.ballJumps, 99, 0.1},
        {"leap of the urchin", clocks.urchinJumps, 99, 0.03},
        {"tile step of the urchin", clocks.urchinSteps, 999, 0.1},
        {"tile step of the tube", clocks.tubeSteps, 999, 0.1},
    };
    // A neighbouring hit can win the onset search by a few ms; most events land on the spot.
    for (const auto& kind : kinds) {
        const std::size_t n = std::min(kind.count, kind.times.size());
        EXPECT_GE(n, std::min<std::size_t>(kind.count, 6)) << kind.what;
        std::vector<double> misses;
        for (std::size_t i = 0; i < n; ++i) {
            misses.push_back(std::fabs(OnsetNear(t, kind.times[i], kind.reach) - kind.times[i]));
            EXPECT_LT(misses.back(), 0.035) << kind.what << " " << i << " at " << kind.times[i];
        }
        std::sort(misses.begin(), misses.end());
        EXPECT_LT(misses[n / 2], 0.005) << kind.what;
    }
}

// The score's section times are where the schedule starts (or, for the pause, stops) a
// procedure: each is the first millisecond of it.
TEST(Data, SoundtrackSectionsStartWhereTheScheduleDoes) {
    ClearTimeline();
    BuildTimeline();
    const struct {
        double seconds;
        const Layer& layer;
        EffectProc proc;
    } starts[] = {
        {kTilesStart, layer1, TileSceneStart},    {kTunnelStart, layer1, TunnelSceneStart},
        {kGemStart, layer1, GemSceneStart},       {kBallStart, layer1, BallSceneStart},
        {kRibbonStart, layer1, RibbonSceneStart}, {kSwirlStart, layer1, SwirlStart},
        {kSwirlEnd, layer8, RibbonUpdate},        {kInvertStart, layer1, ScreamInvertOn},
        {kInvertEnd, layer1, ScreamInvertOff},    {kFlickerStart, layer1, ScreamFlicker},
        {kPlatesStart, layer1, PlateSceneStart},  {kUrchinStart, layer1, UrchinSceneStart},
        {kTubeStart, layer1, TubeSceneStart},     {kFinaleStart, layer1, LogoSceneStart},
        {kBallPauseStart, layer8, EmptyEffect},   {kBallPauseEnd, layer8, BallSceneUpdate},
    };
    for (const auto& s : starts) {
        const auto ms = static_cast<int32_t>(std::lround(s.seconds * 1000));
        EXPECT_EQ(LayerEntry(s.layer, ms), s.proc) << s.seconds;
        EXPECT_NE(LayerEntry(s.layer, ms - 1), s.proc) << s.seconds;
    }
    EXPECT_EQ(std::lround(kPresentationEnd * 1000), presentationEnd);
    ClearTimeline();
}

} // namespace
