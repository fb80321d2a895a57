/*
 * Checks a texture's byte buffer and its uploads, then the random specks and streaks drawn into
 * two such textures. A GlRecorder set up before a texture is created collects the GL calls, so the
 * tests can compare call order, texture names and uploaded bytes. The generator tests reset the
 * random sequence, run the code, reset again and replay the same draws by hand. That replay only
 * matches while the number and order of draws stay as they are.
 */
#include "engine/Random.h"
#include "engine/SpeckField.h"
#include "support/GlRecorder.h"
#include "support/UploadCalls.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// The calls an upload makes from glTexImage2D on, for an RGBA buffer of size w x h.
std::vector<ExpectedCall> UploadTail(int w, int h, bool mipmapped) {
    return UploadCalls(w, h, 4, GL_RGBA, mipmapped);
}

// Rows lie one after another from y = 0, four bytes to a pixel: in a texture 8 wide, (3, 2) starts
// at byte (2 * 8 + 3) * 4 = 76. There is no bounds check, so x and y must be inside.
std::vector<uint8_t> Pixel(const DynamicTexture& t, int x, int y) {
    const uint8_t* p = &t.pixels[(size_t(y) * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Fill(DynamicTexture& t, uint8_t v) {
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            t.SetPixel(x, y, v, v, v, v);
}

// Pixels that differ from a fill value.
std::vector<std::pair<int, int>> Changed(const DynamicTexture& t, uint8_t fill) {
    // The result is ordered by row and then column. A pixel that was written with the fill value
    // itself is not counted, so callers need a fill that the drawing does not produce.
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (Pixel(t, x, y) != std::vector<uint8_t>(4, fill))
                changed.push_back({x, y});
    return changed;
}

} // namespace

TEST(DynamicTexture, CreateUploadsInTheGivenOrder) {
    for (bool mipmapped : {false, true}) {
        GlRecorder rec;
        DynamicTexture* t = DynamicTexture::Create(8, 4, 4, mipmapped);
        EXPECT_EQ(t->pixels.size(), 8u * 4 * 4);
        EXPECT_EQ(t->glName, 1u);
        ExpectCalls(rec, 0, {{"glGenTextures", {1, 1}}, {"glBindTexture", {GL_TEXTURE_2D, 1}}});
        ExpectCalls(rec, 2, UploadTail(8, 4, mipmapped));
        EXPECT_EQ(rec.calls.size(), 2 + UploadTail(8, 4, mipmapped).size());
        t->Release();
    }
}

// The recorder numbers new names upwards and does not reuse deleted ones, so name 2 after an
// upload shows that name 1 was really replaced.
TEST(DynamicTexture, UploadReplacesTheNameAndSendsTheBufferAsItIs) {
    for (bool mipmapped : {false, true}) {
        GlRecorder rec;
        DynamicTexture* t = DynamicTexture::Create(4, 4, 4, mipmapped);
        t->SetPixel(3, 2, 10, 20, 30, 40);
        rec.Clear();
        t->Upload();
        ExpectCalls(rec, 0,
                    {{"glDeleteTextures", {1, 1}},
                     {"glGenTextures", {1, 2}},
                     {"glBindTexture", {GL_TEXTURE_2D, 2}}});
        ExpectCalls(rec, 3, UploadTail(4, 4, mipmapped));
        EXPECT_EQ(t->glName, 2u);
        for (const char* upload : {"glTexImage2D", "gluBuild2DMipmaps"})
            for (const GlCall& call : rec.Named(upload))
                EXPECT_EQ(call.data, t->pixels) << upload;
        EXPECT_EQ(Pixel(*t, 3, 2), (std::vector<uint8_t>{10, 20, 30, 40}));
        rec.Clear();
        t->Release();
        EXPECT_EQ(rec.Dump(), "glDeleteTextures(1, 2)\n");
    }
}

TEST(DynamicTexture, SetPixelOutsideChangesNothing) {
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(5, 3, 4, false);
    Fill(*t, 9);
    // (5, 0) is the telling case: its offset 0 * 5 + 5 is that of (0, 1), so a check of the offset
    // alone would let it through. The INT_MIN and INT_MAX pairs would overflow the offset if it
    // were computed before the bounds test.
    const std::pair<int, int> outside[] = {{5, 0},       {0, 3},       {-1, 0},
                                           {0, -1},      {5, 3},       {-1, -1},
                                           {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MAX}};
    for (auto [x, y] : outside)
        t->SetPixel(x, y, 1, 2, 3, 4);
    EXPECT_TRUE(Changed(*t, 9).empty());
    // Corners inside are written at (y * width + x) * 4.
    t->SetPixel(4, 2, 1, 2, 3, 4);
    t->SetPixel(0, 0, 5, 6, 7, 8);
    EXPECT_EQ(std::vector<uint8_t>(t->pixels.end() - 4, t->pixels.end()),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(t->pixels.begin(), t->pixels.begin() + 4),
              (std::vector<uint8_t>{5, 6, 7, 8}));
    t->Release();
}

// The third argument is 3 here, yet both the buffer and the uploaded data hold 4 * 4 * 4 = 64
// bytes.
TEST(DynamicTexture, BufferHoldsFourBytesPerPixelWhateverTheFormat) {
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(4, 4, 3, false);
    EXPECT_EQ(t->pixels.size(), 64u);
    t->SetPixel(3, 3, 1, 2, 3, 4);
    EXPECT_EQ(t->pixels.back(), 4);
    EXPECT_EQ(rec.Named("glTexImage2D").at(0).data.size(), 64u);
    t->Release();
}

// A centre draw of d stands for column or row d - 1, and strokes run only left and up from there.
// A draw of 0 therefore starts at -1 and every pixel falls outside.
TEST(SpeckField, SpeckWithCentreDrawZeroSetsNothing) {
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(16, 16, 4, false);
    ResetRandom();
    for (int trial = 0; trial < 200; ++trial) {
        DrawSpeck(*t, 0, trial % 17, 200, 3);
        DrawSpeck(*t, trial % 17, 0, 200, 3);
    }
    EXPECT_TRUE(Changed(*t, 0).empty());
    t->Release();
}

// A centre draw of 16 is column and row 15, the last ones inside. With strokes of at most 3
// nothing is clipped, so each trial must change at least one pixel.
TEST(SpeckField, SpeckWithCentreDrawSizeStaysInside) {
    const int s = 16, stroke = 3;
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(s, s, 4, false);
    ResetRandom();
    for (int trial = 0; trial < 200; ++trial) {
        Fill(*t, 0);
        DrawSpeck(*t, s, s, 200, stroke);
        const auto changed = Changed(*t, 0);
        ASSERT_FALSE(changed.empty());
        for (auto [x, y] : changed) {
            // Column s - 1 or j columns left of it, row s - 1 or j rows above it, same j.
            const int dx = s - 1 - x, dy = s - 1 - y;
            // Each stroke step goes left, up, both or neither by the same j: step 2 can set (13,
            // 15), (15, 13), (13, 13) or the centre (15, 15).
            EXPECT_TRUE(dx == 0 || dy == 0 || dx == dy) << x << "," << y;
            EXPECT_LE(std::max(dx, dy), stroke);
            EXPECT_EQ(Pixel(*t, x, y), (std::vector<uint8_t>{200, 200, 200, 255}));
        }
    }
    t->Release();
}

TEST(SpeckField, StreakRules) {
    const int s = 128;
    // Lengths, including ties that round to even (255 / 6 * 1 = 42.5 gives 42, so 213).
    const int lengths[] = {1, 2, 3, 6, 17, 31, 63, 127, 128, 200};
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(s, s, 4, true);
    for (int length : lengths) {
        // None of the lengths tried gives a grey of 7: length 31, for one, goes from 8 at k = 30
        // to 0 at k = 31. A fill of 0 would hide the streak's last pixel and spoil the count.
        Fill(*t, 7);
        DrawStreak(*t, length);
        const auto changed = Changed(*t, 7);
        // A streak longer than the texture is cut at the top: length 200 changes 128 rows, and its
        // fade is still spread over all 200.
        ASSERT_EQ(changed.size(), size_t(std::min(length, s))) << length;
        const int x = changed.front().first;
        const double step = 255.0 / length;
        for (auto [cx, y] : changed) {
            EXPECT_EQ(cx, x);
            const int k = s - y;
            const int v = 255 - int(std::nearbyint(k * step));
            EXPECT_EQ(Pixel(*t, x, y), std::vector<uint8_t>(4, uint8_t(v))) << length << " " << k;
        }
        EXPECT_EQ(Pixel(*t, x, s - 1),
                  std::vector<uint8_t>(4, uint8_t(255 - std::nearbyint(step))));
        if (length <= s) {
            EXPECT_EQ(Pixel(*t, x, s - length), std::vector<uint8_t>(4, 0)) << length;
        }
    }
    Fill(*t, 7);
    DrawStreak(*t, 6);
    const int x = Changed(*t, 7).front().first;
    // Ties go to the even neighbour in both directions: k = 3 gives 127.5, rounded to 128, which
    // leaves 127, and k = 5 gives 212.5, rounded to 212, which leaves 43. Rounding halves up would
    // give 212 and 42 for k = 1 and k = 5.
    EXPECT_EQ(Pixel(*t, x, s - 1)[0], 213);
    EXPECT_EQ(Pixel(*t, x, s - 3)[0], 127);
    EXPECT_EQ(Pixel(*t, x, s - 5)[0], 43);
    t->Release();
}

// A streak without length still takes one draw for its column, so whatever is drawn after it gets
// the same numbers. The range of 1 << 30 makes a chance match of the two sequences very unlikely.
TEST(SpeckField, StreakOfNoLengthSetsNothingButDrawsItsColumn) {
    GlRecorder rec;
    DynamicTexture* t = DynamicTexture::Create(8, 8, 4, true);
    for (int length : {0, -5}) {
        ResetRandom();
        DrawStreak(*t, length);
        const int32_t next = RandomInt(1 << 30);
        ResetRandom();
        RandomInt(8);
        EXPECT_EQ(RandomInt(1 << 30), next);
        EXPECT_TRUE(Changed(*t, 0).empty());
    }
    t->Release();
}

// One speck and base 1 (three short, one medium, one long streak): the draws in their order,
// written out independently of the generator code.
TEST(SpeckField, DrawsComeInTheGivenOrder) {
    const int s = 8, stroke = 2, spread = 4;
    GlRecorder rec;
    ResetRandom();
    SpeckField* field = SpeckField::Create(1, s, stroke, spread);

    // Back to the start of the sequence, so that the draws below are the ones Create has just
    // used.
    ResetRandom();
    std::set<std::pair<int, int>> speck;
    const int grey = 255 - RandomInt(spread);
    // Declarators are evaluated from left to right, so the column is drawn before the row. As two
    // arguments of one call their order would be unspecified.
    const int cx = RandomInt(s + 1), cy = RandomInt(s + 1);
    for (int j = 1; j <= stroke; ++j) {
        const int ry = RandomInt(2), rx = RandomInt(2);
        // A direction draw of 1 keeps the centre's column or row and 0 moves j away from it. Steps
        // can land on the same pixel, which the set merges, or outside, which the loop below
        // drops.
        speck.insert({cx - 1 - j * (1 - rx), cy - 1 - j * (1 - ry)});
    }
    std::vector<uint8_t> speckPixels(s * s * 4, 0);
    for (auto [x, y] : speck)
        if (x >= 0 && x < s && y >= 0 && y < s)
            for (int c = 0; c < 4; ++c)
                speckPixels[(y * s + x) * 4 + c] = c < 3 ? grey : 255;

    std::vector<uint8_t> streakPixels(s * s * 4, 0);
    auto streak = [&](int length) {
        const int x = RandomInt(s);
        for (int k = 1; k <= length; ++k)
            for (int c = 0; c < 4; ++c)
                streakPixels[((s - k) * s + x) * 4 + c] =
                    uint8_t(255 - std::nearbyint(k * (255.0 / length)));
    };
    // The argument is evaluated before the lambda runs, so the length is drawn first and the
    // column second. Here (7 - 0..3) / 4 is 1 for every draw, and the medium streak below gets 3
    // or 2.
    for (int i = 0; i < 3; ++i)
        streak(((s - 1) - RandomInt(spread)) / 4);
    streak(((s - 1) - RandomInt(spread)) / 2);
    // Only the draw is halved here, not the whole difference: 7 - (0..3) / 2 gives a length of 7
    // or 6.
    streak((s - 1) - RandomInt(spread) / 2);

    EXPECT_EQ(field->speckTexture->pixels, speckPixels);
    EXPECT_EQ(field->streakTexture->pixels, streakPixels);
    field->Release();
}

TEST(SpeckField, StartUpFieldDrawsAndUploads) {
    GlRecorder rec;
    ResetRandom();
    SpeckField* field = SpeckField::Create(600, 128, 3, 60);
    // 600 specks of 1 + 2 + 3 * 2 draws, then 72 + 36 + 24 streaks of two draws each.
    const int32_t next = RandomInt(1 << 30);
    ResetRandom();
    // The replay counts 5400 + 264 = 5664 draws and does not care about their ranges. It relies on
    // a draw moving the sequence on by the same amount whatever its bound.
    for (int i = 0; i < 600 * 9 + 132 * 2; ++i)
        RandomInt(2);
    EXPECT_EQ(RandomInt(1 << 30), next);

    for (size_t i = 0; i < field->speckTexture->pixels.size(); i += 4) {
        const uint8_t* p = &field->speckTexture->pixels[i];
        if (p[3] == 0) {
            EXPECT_EQ(p[0] | p[1] | p[2], 0);
        } else {
            EXPECT_EQ(p[3], 255);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
            // The darkest speck is 255 - 59 = 196, as a draw below 60 is taken off white.
            EXPECT_GE(p[0], 196);
        }
    }
    for (size_t i = 0; i < field->streakTexture->pixels.size(); i += 4) {
        const uint8_t* p = &field->streakTexture->pixels[i];
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
    }

    // Each texture: created (one name), uploaded (deleted, a new name); the streak one mipmapped.
    EXPECT_EQ(field->speckTexture->glName, 2u);
    EXPECT_EQ(field->streakTexture->glName, 4u);
    EXPECT_EQ(rec.Named("glDeleteTextures").size(), 2u);
    EXPECT_EQ(rec.Named("glDeleteTextures")[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(rec.Named("glDeleteTextures")[1].args, (std::vector<double>{1, 3}));
    // Uploads 0 and 2 come from creating the textures, 1 and 3 follow the drawing. Only the later
    // ones must carry the finished pixels.
    EXPECT_EQ(rec.Named("glTexImage2D").at(1).data, field->speckTexture->pixels);
    EXPECT_EQ(rec.Named("glTexImage2D").at(3).data, field->streakTexture->pixels);
    EXPECT_EQ(rec.Count("gluBuild2DMipmaps"), 2u);

    rec.Clear();
    field->Release();
    // The streak texture goes first and the speck texture second, the reverse of their creation.
    EXPECT_EQ(rec.Dump(), "glDeleteTextures(1, 4)\nglDeleteTextures(1, 2)\n");
}

// With a base of 0 there are no streaks either, but both textures are still created and uploaded
// again, which makes four uploads.
TEST(SpeckField, NoSpecksGiveTransparentBlackTextures) {
    GlRecorder rec;
    SpeckField* field = SpeckField::Create(0, 32, 3, 60);
    EXPECT_EQ(field->speckTexture->pixels, std::vector<uint8_t>(32 * 32 * 4, 0));
    EXPECT_EQ(field->streakTexture->pixels, std::vector<uint8_t>(32 * 32 * 4, 0));
    EXPECT_EQ(rec.Count("glTexImage2D"), 4u);
    field->Release();
}
