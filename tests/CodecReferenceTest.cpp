// The decoder's fast inverse transform against a literal, slow rendering of the rules: fresh
// temporaries at every level, one pair at a time, every comparison as written. Bit for bit.
#include "codec/Zrk.h"
#include "support/CodecFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The literal has no L suffix, so the factor is the double nearest to it, widened to long double.
// With a suffix it would be a slightly different number, and the last bits of the results could
// change.
constexpr long double kK = 0.7071067811865476;

// Rebuilds samples 2r and 2r + 1 from approximation L[r] and detail H[r]. A nonzero detail, or the
// first or last pair, gives the plain sum and difference. An inner pair with zero detail is
// smoothed: each sample may take a fifth of the neighbour on its own side. With L = 10, 20, 30,
// all details zero and r = 1, e is (16 + 2) * kK and o is (16 + 6) * kK.
void ReferencePair(const std::vector<double>& L, const std::vector<double>& H, int r, double& e,
                   double& o) {
    const int m = int(L.size());
    // Must come first: past this point r - 1 and r + 1 are valid indexes. A detail of -0.0
    // compares equal to 0 and so counts as zero.
    if (H[r] != 0 || r == 0 || r == m - 1) {
        e = double(((long double)L[r] + H[r]) * kK);
        o = double(((long double)L[r] - H[r]) * kK);
        return;
    }
    // The left blend needs a zero detail on the left, and a step to the right that is not followed
    // by a flat stretch. Testing r == m - 2 before reading L[r + 2] keeps the index inside the
    // vector.
    if (H[r - 1] == 0 && L[r] != L[r + 1] && (r == m - 2 || L[r + 1] != L[r + 2]))
        e = double((0.8L * L[r] + 0.2L * L[r - 1]) * kK);
    else
        e = double((long double)L[r] * kK);
    // Mirror image of the test above: r == 1 guards the read of L[r - 2].
    if (H[r + 1] == 0 && L[r] != L[r - 1] && (r == 1 || L[r - 1] != L[r - 2]))
        o = double((0.8L * L[r] + 0.2L * L[r + 1]) * kK);
    else
        o = double((long double)L[r] * kK);
}

// Undoes depth + 1 levels, coarsest first, for even w and h. The stride stays the same while w and
// h halve, so each coarser level lives in the top-left corner of the same plane. With depth above
// 0 the recursion overwrites src, so a caller that needs its input again must keep a copy.
void ReferenceInverse(double* src, double* dst, int w, int h, int stride, int rows, int depth) {
    if (depth > 0)
        ReferenceInverse(src, src, w / 2, h / 2, stride, rows, depth - 1);
    // Separate buffers for the two passes let src and dst be the same memory, as they are in the
    // recursive call.
    std::vector<double> T(size_t(stride) * rows), O(size_t(stride) * rows);
    for (int x = 0; x < w; ++x) {
        // Columns first: the upper half of each column holds approximations, the lower half
        // details.
        const int m = h / 2;
        std::vector<double> L(m), H(m);
        for (int r = 0; r < m; ++r) {
            L[r] = src[size_t(r) * stride + x];
            H[r] = src[size_t(m + r) * stride + x];
        }
        for (int r = 0; r < m; ++r)
            ReferencePair(L, H, r, T[size_t(2 * r) * stride + x],
                          T[size_t(2 * r + 1) * stride + x]);
    }
    for (int y = 0; y < h; ++y) {
        const int m = w / 2;
        std::vector<double> L(m), H(m);
        for (int r = 0; r < m; ++r) {
            L[r] = T[size_t(y) * stride + r];
            H[r] = T[size_t(y) * stride + m + r];
        }
        for (int r = 0; r < m; ++r)
            ReferencePair(L, H, r, O[size_t(y) * stride + 2 * r],
                          O[size_t(y) * stride + 2 * r + 1]);
    }
    // Copies only the w x h corner. In a recursive call the rest of the plane still holds the
    // finer levels' details, which the callers read next.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[size_t(y) * stride + x] = O[size_t(y) * stride + x];
}

// Planes that hit every branch of the rule: many zero details, runs of equal values, -0.
std::vector<double> RulePlane(int W, int H, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<double> plane(size_t(W) * H);
    for (double& v : plane) {
        const int p = pick(random);
        // Of ten equally likely picks, four give 0.0, one -0.0, two 3.0, and the last three 1.37,
        // 2.74 and 4.11.
        v = p < 4 ? 0.0 : p == 4 ? -0.0 : p < 7 ? 3.0 : (p - 6) * 1.37;
    }
    return plane;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // Compares bytes because == would take -0.0 and 0.0 for the same value.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Decodes with the library's own stream reading, dequantising and packing, and replaces only the
// inverse transform by the slow one.
std::vector<uint8_t> ReferenceDecode(const std::string& path, ImageHeader& header) {
    EXPECT_TRUE(ReadImageHeader(path.c_str(), header).Ok());
    const int W = header.width, H = header.height, L = header.levels;
    const int channels = header.bitsPerPixel == 24 ? 3 : 1;
    const size_t size = size_t(W) * H;
    std::vector<int32_t> planes[3];
    std::vector<double> out[3];
    double tables[3][kScaleTableSize];
    for (int c = 0; c < 3; ++c)
        planes[c].assign(size, 0);
    EXPECT_TRUE(ReadCoefficientStreams(path.c_str(), planes[0].data(), planes[1].data(),
                                       planes[2].data(), tables[0], tables[1], tables[2], size)
                    .Ok());
    for (int c = 0; c < channels; ++c) {
        std::vector<double> real(size);
        Dequantize(planes[c].data(), real.data(), W, H, L, tables[c]);
        out[c].resize(size);
        ReferenceInverse(real.data(), out[c].data(), W, H, W, H, L);
    }
    std::vector<uint8_t> pixels(size * (channels == 3 ? 4 : 1));
    if (channels == 1)
        PackGray(out[0].data(), pixels.data(), size);
    else
        PackBgrx(out[0].data(), out[1].data(), out[2].data(), pixels.data(), size);
    return pixels;
}

} // namespace

TEST(CodecReference, InverseTransformMatchesTheRulesBitForBit) {
    struct Case {
        int W, H, depth;
    };
    // Both sides divide by 2 to the power depth + 1, as every level halves them: 40 x 24 at depth
    // 2 goes through 20 x 12 to 10 x 6. In 2 x 2 the only pair is first and last at once, so
    // nothing is smoothed.
    const Case cases[] = {{2, 2, 0},   {4, 2, 0},   {6, 2, 0},   {8, 4, 1},
                          {10, 6, 0},  {12, 8, 1},  {14, 10, 0}, {16, 16, 3},
                          {40, 24, 2}, {64, 32, 4}, {96, 64, 4}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::vector<double> plane = RulePlane(c.W, c.H, seed);
            std::vector<double> source = plane, reference(plane.size()), fast(plane.size());
            ReferenceInverse(source.data(), reference.data(), c.W, c.H, c.W, c.H, c.depth);
            // The reference run may have rewritten the source, so each run starts from a new copy.
            source = plane;
            InverseTransform(source.data(), fast.data(), c.W, c.H, c.W, c.H, c.depth);
            EXPECT_TRUE(SameBits(fast, reference)) << c.W << "x" << c.H << " seed " << seed;
            // In place, as the decoder may run it.
            source = plane;
            InverseTransform(source.data(), source.data(), c.W, c.H, c.W, c.H, c.depth);
            EXPECT_TRUE(SameBits(source, reference)) << "in place " << c.W << "x" << c.H;
        }
    }
}

TEST(CodecReference, DecodedPixelsMatchTheRulesBitForBit) {
    struct Case {
        int W, H, channels, L, B;
        double threshold;
    };
    const Case cases[] = {{64, 32, 1, 2, 8, 0},    {64, 64, 1, 3, 5, 3}, {96, 64, 3, 4, 6, 2},
                          {128, 64, 3, 1, 8, 0.5}, {32, 32, 3, 0, 3, 8}, {16, 16, 1, 3, 2, 20}};
    for (const Case& c : cases) {
        const std::string path = CodecTempPath("reference.zrk");
        std::vector<uint8_t> source = MakeTestPicture(c.W, c.H, c.channels, 3);
        ASSERT_TRUE(
            EncodePixels(path.c_str(), source.data(), c.W, c.H, c.channels, c.L, c.B, c.threshold)
                .Ok());
        ImageHeader header, referenceHeader;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(DecodeImage(path.c_str(), header, pixels, true).Ok());
        EXPECT_EQ(pixels, ReferenceDecode(path, referenceHeader))
            << c.W << "x" << c.H << " channels " << c.channels << " B " << c.B;
        std::remove(path.c_str());
    }
}
