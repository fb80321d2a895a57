// Transforms, quantisation and pixel output, including the extended-precision results.
#include "codec/Zrk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Takes the plane by value because the forward transform runs in place on it. The result equals
// the input only where no smoothing applies, since the inverse blends neighbours where details are
// zero.
std::vector<double> RoundTrip(std::vector<double> plane, int W, int H, int L) {
    std::vector<double> out(plane.size());
    ForwardTransform(plane.data(), plane.data(), W, H, W, H, L);
    InverseTransform(plane.data(), out.data(), W, H, W, H, L);
    return out;
}

} // namespace

// Both samples of every pair are equal, so all horizontal details are zero and the inner pairs are
// smoothed. The pair of value 2 becomes 0.8 * 2 + 0.2 * 0 = 1.6 and 0.8 * 2 + 0.2 * 4 = 2.4. The
// outermost pairs keep 0 and 14, and two rows make a single vertical pair, which has no neighbours
// to blend with.
TEST(CodecTransform, SixteenByTwoRampIsSmoothedHorizontallyOnly) {
    std::vector<double> plane(32);
    // Integer division gives 0, 0, 2, 2 and so on up to 14, 14.
    for (int x = 0; x < 16; ++x)
        plane[x] = plane[16 + x] = 2 * (x / 2);
    const double expected[16] = {0,   0,   1.6, 2.4,  3.6,  4.4,  5.6, 6.4,
                                 7.6, 8.4, 9.6, 10.4, 11.6, 12.4, 14,  14};
    std::vector<double> out = RoundTrip(plane, 16, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_NEAR(out[y * 16 + x], expected[x], 1e-12) << "row " << y << " column " << x;
}

// All details are zero here, but equal neighbours switch the blending off. Every pixel therefore
// goes through the same arithmetic and must agree exactly, while the distance from 100 only has to
// be small because the transform's factor is rounded.
TEST(CodecTransform, ConstantImageStaysConstant) {
    std::vector<double> out = RoundTrip(std::vector<double>(32 * 16, 100.0), 32, 16, 2);
    for (double v : out) {
        EXPECT_EQ(v, out[0]);
        EXPECT_NEAR(v, 100.0, 1e-9);
    }
}

TEST(CodecTransform, InverseUndoesForwardWhenNoDetailIsZero) {
    const int W = 32, H = 16, L = 2;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pixel(0.0, 255.0);
    std::vector<double> plane(W * H);
    for (double& v : plane)
        v = pixel(random);
    std::vector<double> coefficients = plane;
    ForwardTransform(coefficients.data(), coefficients.data(), W, H, W, H, L);
    // The inverse is a true inverse only without smoothing. A single zero coefficient could start
    // it, so the test stops here if the random plane produced one.
    for (double c : coefficients)
        ASSERT_NE(c, 0.0);
    std::vector<double> out(plane.size());
    InverseTransform(coefficients.data(), out.data(), W, H, W, H, L);
    for (size_t p = 0; p < plane.size(); ++p)
        EXPECT_NEAR(out[p], plane[p], 1e-9);
}

TEST(CodecTransform, SingleLevelLeavesHalfSizeApproximation) {
    // 4 x 4 with L = 0: the 2 x 2 top-left block holds each 2 x 2 block's sum / 2.
    std::vector<double> plane = {1, 3, 5, 7, 2, 2, 6, 6, 9, 9, 0, 0, 9, 9, 4, 8};
    ForwardTransform(plane.data(), plane.data(), 4, 4, 4, 4, 0);
    EXPECT_NEAR(plane[0], 4.0, 1e-12);
    EXPECT_NEAR(plane[1], 12.0, 1e-12);
    // Index 4 is the start of the second row: the approximation block keeps the full plane's
    // stride of 4 and is not packed together.
    EXPECT_NEAR(plane[4], 18.0, 1e-12);
    EXPECT_NEAR(plane[5], 6.0, 1e-12);
}

// These bits come from evaluating with a 64-bit mantissa and rounding once; plain double
// arithmetic gives different last bits for the same inputs.
TEST(CodecTransform, ForwardStepsRoundOnceFromExtendedPrecision) {
    // Exact arithmetic would give 115.5888671875 for the second coefficient, which is 0x1.ce5bp+6.
    // The expected value lies one last place above it, so a tolerance, however small, would hide
    // what is tested here.
    double plane[4] = {195.703125, -6.173828125, 22.140625, -7.16015625};
    ForwardTransform(plane, plane, 2, 2, 2, 2, 0);
    EXPECT_EQ(plane[0], 0x1.9905p+6);
    EXPECT_EQ(plane[1], 0x1.ce5b000000001p+6);
    EXPECT_EQ(plane[2], 0x1.5d19p+6);
    EXPECT_EQ(plane[3], 0x1.5927000000001p+6);
}

TEST(CodecTransform, SmoothingUsesExtendedWeights) {
    // Only the three approximations are nonzero, so every detail is zero and the middle pair is
    // smoothed on both sides: (0.8 * 248.125 + 0.2 * 93.25) / 2 is about 108.575, and with 21 as
    // the neighbour it is about 101.35. The outer pairs are just halved, to about 46.625 and 10.5.
    double plane[12] = {93.25, 248.125, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double out[12];
    InverseTransform(plane, out, 6, 2, 6, 2, 0);
    const double expected[6] = {0x1.7500000000001p+5, 0x1.7500000000001p+5, 0x1.b24cccccccccep+6,
                                0x1.9566666666667p+6, 0x1.5000000000001p+3, 0x1.5000000000001p+3};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(out[x], expected[x]) << x;
        EXPECT_EQ(out[6 + x], expected[x]) << x;
    }
}

TEST(CodecTransform, DequantizeUsesTheReciprocalRoundedToDouble) {
    // 1 / scale rounded from extended precision; a plain double division ends in ...ae7.
    const int32_t plane[4] = {1, 1, 1, 1};
    const double scales[2] = {0x1.6e9f8eff0d3f2p+5, 0x1.6e9f8eff0d3f2p+5};
    double out[4];
    Dequantize(plane, out, 2, 2, 0, scales);
    EXPECT_EQ(out[3], 0x1.6582eb0242ae8p-6);
}

TEST(CodecTransform, DequantizeScalesEachLevelRegion) {
    // 8 x 8, L = 1: level 0 details outside the 4 x 4 corner, level 1 details inside it outside
    // the 2 x 2 corner, approximation in the 2 x 2 corner.
    const int W = 8, H = 8;
    std::vector<int32_t> plane(W * H, 8);
    // One scale per level, finest first, and the approximation's scale last, so L + 2 in all.
    // Coefficients are divided by them: 8 / 2 = 4, 8 / 4 = 2 and 8 / 0.5 = 16.
    const double scales[3] = {2, 4, 0.5};
    std::vector<double> out(W * H);
    Dequantize(plane.data(), out.data(), W, H, 1, scales);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double expected = (x < 2 && y < 2) ? 16 : (x < 4 && y < 4) ? 2 : 4;
            EXPECT_EQ(out[y * W + x], expected) << x << "," << y;
        }
}

// Quantize stores a scale of 0 for a region that is all zero, so the reciprocal must not be taken
// there. The 42 filled in beforehand shows that the zeros are really written and not just left
// alone.
TEST(CodecTransform, ZeroScaleDecodesItsLevelToZero) {
    std::vector<int32_t> plane = {5, -7, 300, 9};
    const double scales[2] = {0, 2};
    std::vector<double> out(4, 42.0);
    Dequantize(plane.data(), out.data(), 2, 2, 0, scales);
    EXPECT_EQ(out[0], 2.5);
    for (int p = 1; p < 4; ++p)
        EXPECT_EQ(out[p], 0.0);
}

TEST(CodecTransform, QuantizeExampleMinusThreeToTwelve) {
    // 4 x 4, L = 0: the level-0 details run from -3 to 12, the approximation corner is all 0.
    std::vector<double> plane = {0, 0, 12, 1, 0, 0, -3, 0, 2, 6, -1, 7, 0, 0, 5, 3};
    std::vector<int32_t> out(16);
    // Neither result can be -1, so a scale that was not written would show.
    double scales[2] = {-1, -1};
    Quantize(plane.data(), out.data(), 4, 4, 0, 4, scales);
    // The largest 4-bit magnitude is 15 and the largest detail is 12, so the scale is 15 / 12 =
    // 1.25. The detail -3 then becomes -3.75 and rounds to -4.
    EXPECT_EQ(scales[0], 1.25);
    EXPECT_EQ(scales[1], 0.0);
    EXPECT_EQ(out[2], 15);
    EXPECT_EQ(out[6], -4);
    EXPECT_EQ(out[8], 2);  // 2.5 ties to even
    EXPECT_EQ(out[9], 8);  // 7.5 ties to even
    EXPECT_EQ(out[15], 4); // 3.75
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(CountZeros(out.data(), 4, 4), 7);
}

TEST(CodecTransform, QuantizeEqualMagnitudesUseTheMaximum) {
    std::vector<double> plane = {10, -6, 6, 0};
    std::vector<int32_t> out(4);
    double scales[2];
    Quantize(plane.data(), out.data(), 2, 2, 0, 3, scales);
    // The details reach equally far both ways, from -6 to 6, and the scale comes out positive, so
    // signs survive: -6 becomes -7. The approximation has a scale of its own, 7 / 10.
    EXPECT_EQ(scales[0], double(7.0L / 6.0L));
    EXPECT_EQ(out[1], -7);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(scales[1], double(7.0L / 10.0L));
    EXPECT_EQ(out[0], 7);
}

TEST(CodecTransform, ThresholdDetailsSparesTheApproximation) {
    // 4 x 4, L = 0: the 2 x 2 corner is never touched; zeros already there are not counted.
    std::vector<double> plane = {0.5, -0.5, 0.5, 0, 0.2, 3, -1.0, 1.01, -2, 0, 0, 0, 0, 0, 0, 4};
    std::vector<double> unchanged = plane;
    EXPECT_EQ(ThresholdDetails(plane.data(), 0, 4, 4, 0), 0);
    EXPECT_EQ(plane, unchanged);
    // The limit itself is included: -1.0 goes to zero while 1.01 stays. With 0.5 that makes two
    // changed details.
    EXPECT_EQ(ThresholdDetails(plane.data(), 1.0, 4, 4, 0), 2);
    const std::vector<double> expected = {0.5, -0.5, 0, 0, 0.2, 3, 0, 1.01,
                                          -2,  0,    0, 0, 0,   0, 0, 4};
    EXPECT_EQ(plane, expected);
}

TEST(CodecPixels, PackGrayClampsAndRoundsTiesToEven) {
    // Ties go to the even neighbour, so 0.5 gives 0 but 1.5 gives 2. NaN has to be caught before
    // the conversion, because turning it into an integer is undefined in C++.
    const double in[] = {-0.3, 0.5, 0.51, 1.5, 2.5, 254.5, 254.6, 255, 1000, NAN, -INFINITY};
    const uint8_t expected[] = {0, 0, 1, 2, 2, 254, 255, 255, 255, 0, 0};
    uint8_t out[std::size(in)];
    PackGray(in, out, std::size(in));
    for (size_t n = 0; n < std::size(in); ++n)
        EXPECT_EQ(out[n], expected[n]) << in[n];
}

// The planes are passed as red, green, blue but stored the other way round, with a zero fourth
// byte. The second pixel also shows the clamping in each channel: 300 becomes 255 and -9 becomes
// 0.
TEST(CodecPixels, PackBgrxOrdersBlueGreenRedZero) {
    const double red[] = {255, 3}, green[] = {128, -9}, blue[] = {0, 300};
    uint8_t out[8];
    PackBgrx(red, green, blue, out, 2);
    const uint8_t expected[8] = {0, 128, 255, 0, 255, 0, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(expected, expected + 8));
}
