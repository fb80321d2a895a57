// The integer emulation of the codec's 64-bit-mantissa arithmetic against the x87 unit, where
// the build has one: each operation on the operands that catch rounding faults and on many
// random ones, then whole decodes (every picture of data/, hostile scale tables) and encodes.
#include "codec/ZrkSteps.h"
#include "support/CodecFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#if LDBL_MANT_DIG == 64

namespace {

using Hardware = ZrkHardwareArithmetic;
using Portable = ZrkPortableArithmetic;

// Bit for bit; a NaN equals any NaN (no pixel depends on its sign or payload).
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || zrkx::Bits(a) == zrkx::Bits(b);
}

// Every operation of the codec on one pair of operands, both backends.
void ExpectSameOn(double a, double b) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << a << ", " << b);
    EXPECT_PRED2(Same, Portable::PlainSum(a, b), Hardware::PlainSum(a, b));
    EXPECT_PRED2(Same, Portable::PlainDifference(a, b), Hardware::PlainDifference(a, b));
    EXPECT_PRED2(Same, Portable::Smoothed(a, b), Hardware::Smoothed(a, b));
    EXPECT_EQ(Portable::Quantized(a, b), Hardware::Quantized(a, b));
    const int32_t q = std::isfinite(a) && std::fabs(a) < 2e9 ? int32_t(a) : int32_t(a > 0 ? 1 : -1);
    EXPECT_PRED2(Same, Portable::Scaled(q, b), Hardware::Scaled(q, b)) << q;
    EXPECT_PRED2(Same, Portable::Ratio(q, b), Hardware::Ratio(q, b)) << q;
}

// Operands at the edges: zeros of both signs, subnormals, the ends of the normal range,
// infinities, NaN, halves, and ordinary pixel-sized values.
const double kEdges[] = {0.0,
                         -0.0,
                         0x1p-1074,
                         -0x1p-1074,
                         0x0.fffffffffffffp-1022,
                         0x1p-1022,
                         0x1.0000000000001p-1022,
                         0x1.fffffffffffffp+1023,
                         -0x1.fffffffffffffp+1023,
                         0x1p+1023,
                         INFINITY,
                         -INFINITY,
                         NAN,
                         0.5,
                         -0.5,
                         1.5,
                         2.5,
                         -2.5,
                         1.0,
                         -1.0,
                         3.0,
                         255.0,
                         0x1p+52,
                         0x1p+53,
                         0x1.fffffffffffffp+62,
                         -0x1p+63,
                         0x1p+63,
                         2147483648.0,
                         -2147483649.0,
                         0.1,
                         0.2,
                         0.8,
                         zrkx::kHalfRoot,
                         93.25,
                         -6.173828125,
                         0x1.6e9f8eff0d3f2p+5,
                         1e-300,
                         1e300};

TEST(CodecArithmetic, ConstantsAreTheExtendedOnes) {
    const auto value = [](const Portable::Wide& w) { return std::ldexp((long double)w.m, w.e); };
    EXPECT_EQ(value(Portable::kNear), 0.8L);
    EXPECT_EQ(value(Portable::kFar), 0.2L);
    EXPECT_EQ(value(Portable::kK), (long double)zrkx::kHalfRoot);
}

TEST(CodecArithmetic, EveryPairOfEdgeOperands) {
    for (double a : kEdges)
        for (double b : kEdges)
            ExpectSameOn(a, b);
}

TEST(CodecArithmetic, IntegerRoundingTiesToEvenAndIndefiniteOutOfRange) {
    struct Case {
        double value, scale;
        int32_t expected;
    };
    const Case cases[] = {{2.5, 1, 2},
                          {3.5, 1, 4},
                          {-2.5, 1, -2},
                          {0.5, 1, 0},
                          {-0.5, 1, 0},
                          {0x1.0000000000001p-1, 1, 1},
                          {4294967297.0, 1, 1},              // cut to 32 bits
                          {0x1p+63, 1, 0},                   // out of range: INT64_MIN, cut
                          {0x1.fffffffffffffp+62, 1, -1024}, // in range: 2^63 - 1024, cut
                          {NAN, 1, 0},
                          {-INFINITY, 1, 0},
                          {1e-300, 1e-300, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Hardware::Quantized(c.value, c.scale), c.expected) << c.value;
        EXPECT_EQ(Portable::Quantized(c.value, c.scale), c.expected) << c.value;
    }
}

TEST(CodecArithmetic, ShiftsRoundToNearestEven) {
    struct Case {
        uint64_t m;
        int drop;
        uint64_t expected;
    };
    const Case cases[] = {{0b1011, 1, 0b110},
                          {0b1001, 1, 0b100},
                          {0x7ff, 11, 1},
                          {0x400, 11, 0},
                          {0xc00, 11, 2},
                          {0xbff, 11, 1},
                          {zrkx::kHalf, 64, 0},
                          {zrkx::kHalf + 1, 64, 1},
                          {~uint64_t{0}, 64, 1},
                          {~uint64_t{0}, 1, zrkx::kHalf},
                          {~uint64_t{0}, 63, 2},
                          {uint64_t{3} << 62, 63, 2},
                          {uint64_t{1} << 62, 63, 0},
                          {0, 64, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(zrkx::ShiftRightRounded(c.m, c.drop), c.expected)
            << std::hex << c.m << " >> " << std::dec << c.drop;
}

// The software type on its own, on full 64-bit mantissas (the codec's quotients have 31-bit
// numerators, its sums and products mostly short ones) and on ties, against the x87 unit.
long double ValueOf(const Portable::Wide& w) {
    const long double v = std::ldexp((long double)w.m, w.e);
    return w.sign ? -v : v;
}

// A finite value with 2^exponent <= |value| < 2^(exponent + 1); one in three ends in a
// tie for a rounding that drops some number of its low bits.
Portable::Wide RandomWide(std::mt19937_64& random, int exponent) {
    uint64_t m = random() | zrkx::kHalf;
    if (random() % 3 == 0) {
        const int drop = 1 + int(random() % 63);
        m = (m >> drop << drop) | uint64_t{1} << (drop - 1);
    }
    return {m, exponent - 63, uint32_t(random() & 1), zrkx::Kind::Finite};
}

bool Normalised(const Portable::Wide& w) {
    return w.kind == zrkx::Kind::Finite && (w.m == 0 || w.m >> 63);
}

TEST(CodecArithmetic, SoftwareOperationsMatchTheUnitOnFullMantissas) {
    std::mt19937_64 random(31);
    for (int n = 0; n < 200000; ++n) {
        const Portable::Wide a = RandomWide(random, int(random() % 200) - 100);
        Portable::Wide b = RandomWide(random, a.e + 63 + int(random() % 140) - 70);
        if (n % 4 == 0) // close neighbours: sums that cancel
            b = {a.m + (random() % 2048) - 1024, a.e - int(random() % 2), uint32_t(random() & 1),
                 zrkx::Kind::Finite};
        if (b.m >> 63 == 0)
            continue;
        const long double x = ValueOf(a), y = ValueOf(b);
        SCOPED_TRACE(testing::Message() << std::hexfloat << x << ", " << y);
        const Portable::Wide sum = zrkx::Add(a, b), product = zrkx::Mul(a, b),
                             quotient = zrkx::Div(a, b);
        EXPECT_TRUE(Normalised(sum) && Normalised(product) && Normalised(quotient));
        EXPECT_EQ(ValueOf(sum), x + y);
        EXPECT_EQ(ValueOf(product), x * y);
        EXPECT_EQ(ValueOf(quotient), x / y);
        if (HasFailure())
            return;
    }
}

TEST(CodecArithmetic, SoftwareRoundingsToDoubleAndIntegerMatchTheUnit) {
    std::mt19937_64 random(5);
    // Around the subnormal doubles and below them, ordinary, next to overflow, integers.
    const int ranges[][2] = {{-1140, -1010}, {-40, 40}, {1000, 1030}, {-70, 66}};
    for (const auto& range : ranges) {
        for (int n = 0; n < 50000; ++n) {
            const Portable::Wide w =
                RandomWide(random, range[0] + int(random() % (range[1] - range[0])));
            const long double v = ValueOf(w);
            SCOPED_TRACE(testing::Message() << std::hexfloat << v);
            EXPECT_PRED2(Same, zrkx::ToDouble(w), double(v));
            const int64_t integer = v > -0x1p63L && v < 0x1p63L
                                        ? int64_t(__builtin_llrintl(v))
                                        : std::numeric_limits<int64_t>::min();
            EXPECT_EQ(zrkx::RoundToInteger(w), integer);
            if (HasFailure())
                return;
        }
    }
}

// Random operands from classes that reach every path: any bits, the ends of the exponent range,
// small integers and dyadic fractions, neighbours close to each other, zeros.
double RandomOperand(std::mt19937_64& random) {
    const uint64_t r = random();
    switch (r % 8) {
    case 0:
        return zrkx::FromBits(random());
    case 1: // subnormal and tiny
        return zrkx::FromBits((random() & 0x800fffffffffffffu) | uint64_t(random() % 60) << 52);
    case 2: // huge
        return zrkx::FromBits((random() & 0x800fffffffffffffu) | uint64_t(2046 - random() % 60)
                                                                     << 52);
    case 3:
        return double(int64_t(random() % 2001) - 1000) * ((r >> 8) % 2 ? 0.25 : 1);
    case 4:
        return ((r >> 8) % 2 ? -1 : 1) * std::ldexp(double(random() >> 11), -int(random() % 80));
    case 5:
        return (r >> 8) % 2 ? 0.0 : -0.0;
    default:
        return std::ldexp(double(int64_t(random()) >> 11), -int(random() % 60));
    }
}

TEST(CodecArithmetic, RandomOperands) {
    std::mt19937_64 random(20240611);
    for (int n = 0; n < 300000; ++n) {
        const double a = RandomOperand(random);
        double b = RandomOperand(random);
        if (random() % 4 == 0) // a neighbour: sums and differences that cancel
            b = a * (1 + std::ldexp(double(int(random() % 64) - 32), -int(random() % 60)));
        ExpectSameOn(a, b);
        if (HasFailure())
            return;
    }
}

// Sums whose product with k lies within an extended unit of the midpoint between two doubles:
// the second rounding then decides, ties to even, what a single rounding would not.
TEST(CodecArithmetic, ProductsNextToMidpointsRoundTwice) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-300, 300);
    int twice = 0;
    for (int n = 0; n < 20000; ++n) {
        const double r = magnitude(random);
        const long double halfway = ((long double)r + std::nextafter(r, INFINITY)) / 2;
        const long double s = halfway / (long double)zrkx::kHalfRoot;
        const double l = double(s), h = double(s - l); // l + h = s exactly
        twice += s * (long double)zrkx::kHalfRoot == halfway;
        ExpectSameOn(l, h);
        ExpectSameOn(l, -h);
        // The same for the quantiser: products next to n + 1/2.
        const double scale = double((std::floor(3 * r) + 0.5L) / r);
        EXPECT_EQ(Portable::Quantized(r, scale), Hardware::Quantized(r, scale)) << r;
        if (HasFailure())
            return;
    }
    EXPECT_GT(twice, 1000); // the construction does reach the midpoints
}

std::vector<uint8_t> DecodeWith(ZrkChannelDecoder decoder, const std::vector<uint8_t>& bytes) {
    ImageHeader header;
    std::vector<uint8_t> pixels;
    const ZrkResult result =
        DecodeImageBytesUsing(decoder, bytes.data(), bytes.size(), header, pixels, true);
    EXPECT_TRUE(result.Ok()) << result.message;
    return pixels;
}

void ExpectSameDecode(const std::vector<uint8_t>& bytes, const std::string& what) {
    const std::vector<uint8_t> hardware = DecodeWith(zrk_steps::DecodeChannel<Hardware>, bytes);
    EXPECT_FALSE(hardware.empty()) << what;
    EXPECT_TRUE(DecodeWith(zrk_steps::DecodeChannel<Portable>, bytes) == hardware) << what;
}

TEST(CodecArithmetic, EveryPictureOfTheDataDecodesTheSame) {
    const std::filesystem::path data = std::filesystem::path(OSTREL_BUILD_DIR) / "data";
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() != ".zrk")
            continue;
        ExpectSameDecode(ReadAllBytes(entry.path().string()), entry.path().filename().string());
        ++pictures;
    }
    EXPECT_EQ(pictures, 22);
}

// Small pictures of every shape the encoder makes, and the same coefficients under scale tables
// no encoder writes, on every other level: zero, negative, subnormal (reciprocals overflow),
// huge, infinite, NaN.
TEST(CodecArithmetic, FixturesAndHostileScaleTablesDecodeTheSame) {
    struct Case {
        int W, H, channels, L, B;
        double threshold;
    };
    const Case cases[] = {{64, 32, 1, 2, 8, 0},    {64, 64, 1, 3, 5, 3}, {96, 64, 3, 4, 6, 2},
                          {128, 64, 3, 1, 8, 0.5}, {32, 32, 3, 0, 3, 8}, {16, 16, 1, 3, 2, 20},
                          {8, 4, 1, 1, 1, 0}};
    const double hostile[] = {0.0, -3.5, 0x1p-1074, 0x1p-1030, 1e300, INFINITY, NAN, 0x1p-1022};
    const std::string path = CodecTempPath("arithmetic.zrk");
    for (const Case& c : cases) {
        const std::vector<uint8_t> source = MakeTestPicture(c.W, c.H, c.channels, 5);
        ASSERT_TRUE(
            EncodePixels(path.c_str(), source.data(), c.W, c.H, c.channels, c.L, c.B, c.threshold)
                .Ok());
        const std::vector<uint8_t> bytes = ReadAllBytes(path);
        ExpectSameDecode(bytes, "encoded " + std::to_string(c.W) + "x" + std::to_string(c.H));
        // The tables follow the 34-byte header: 18 doubles per channel.
        for (size_t t = 0; t < std::size(hostile); ++t) {
            std::vector<uint8_t> changed = bytes;
            for (int level = 0; level < c.L + 2; level += 2)
                std::memcpy(changed.data() + kImageHeaderSize + 8 * level, &hostile[t], 8);
            ExpectSameDecode(changed, "hostile table " + std::to_string(t));
        }
    }
}

TEST(CodecArithmetic, EncoderStepsGiveTheSamePlanesAndTables) {
    for (int channel = 0; channel < 3; ++channel) {
        const int W = 96, H = 64, L = 3;
        const std::vector<uint8_t> pixels = MakeTestPicture(W, H, 3, 11);
        std::vector<double> plane(size_t(W) * H), hardware, portable, scratch(plane.size());
        for (size_t p = 0; p < plane.size(); ++p)
            plane[p] = pixels[3 * p + channel];
        hardware = portable = plane;
        zrk_steps::ForwardTransformWith<Hardware>(hardware.data(), hardware.data(), W, H, W, L,
                                                  scratch.data());
        zrk_steps::ForwardTransformWith<Portable>(portable.data(), portable.data(), W, H, W, L,
                                                  scratch.data());
        ASSERT_EQ(std::memcmp(hardware.data(), portable.data(), plane.size() * 8), 0);
        std::vector<int32_t> hardwarePlane(plane.size()), portablePlane(plane.size());
        double hardwareTable[kScaleTableSize] = {}, portableTable[kScaleTableSize] = {};
        zrk_steps::Quantize<Hardware>(hardware.data(), hardwarePlane.data(), W, H, L, 7,
                                      hardwareTable);
        zrk_steps::Quantize<Portable>(hardware.data(), portablePlane.data(), W, H, L, 7,
                                      portableTable);
        EXPECT_EQ(hardwarePlane, portablePlane);
        EXPECT_EQ(std::memcmp(hardwareTable, portableTable, sizeof hardwareTable), 0);
    }
}

} // namespace

#else

TEST(CodecArithmetic, NeedsTheHardwareToCompareWith) {
    GTEST_SKIP()
        << "long double has no 64-bit mantissa here: nothing to compare the emulation with";
}

#endif
