// Symbol and value packing, run coding and expansion of the coefficient streams.
#include "codec/Zrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Byte copies of the enumerators, so that expected streams can be written as plain byte vectors.
constexpr uint8_t kZero = uint8_t(ZrkSymbol::Zero);
constexpr uint8_t kRun = uint8_t(ZrkSymbol::ZeroRun);
constexpr uint8_t kPositive = uint8_t(ZrkSymbol::Positive);
constexpr uint8_t kNegative = uint8_t(ZrkSymbol::Negative);

struct Streams {
    std::vector<uint8_t> symbols, values;
};

// Codes the plane as a single row with B-bit values. Both buffers start at one entry per
// coefficient, room enough because no coefficient yields more than one symbol or value, and are
// then cut to the counts S and V that the encoder reports.
Streams Encode(const std::vector<int32_t>& plane, int B) {
    Streams streams;
    streams.symbols.resize(plane.size());
    streams.values.resize(plane.size());
    uint32_t S = 0, V = 0;
    EncodeSymbols(plane.data(), streams.symbols.data(), S, streams.values.data(), V,
                  int(plane.size()), 1, B);
    streams.symbols.resize(S);
    streams.values.resize(V);
    return streams;
}

// The fill of 99 marks coefficients that the expansion never wrote, so a test can tell them from
// decoded zeros.
std::vector<int32_t> Expand(const Streams& streams, int W, int H, int32_t fill = 99) {
    std::vector<int32_t> plane(size_t(W) * H, fill);
    ExpandSymbols(plane.data(), streams.symbols.data(), streams.symbols.size(),
                  streams.values.data(), streams.values.size(), W, H);
    return plane;
}

} // namespace

TEST(CodecStreams, WorkedExamplePacksAndExpands) {
    // The first symbol goes into the lowest two bits: 2 + (0 << 2) + (1 << 4) + (3 << 6) = 0xD2.
    const uint8_t symbols[] = {2, 0, 1, 3};
    uint8_t symbolByte = 0;
    PackSymbols(symbols, 4, &symbolByte);
    EXPECT_EQ(symbolByte, 0xD2);

    // Values are also packed from the low bits up, five bits each: 7 + (3 << 5) + (12 << 10) =
    // 0x3067, stored low byte first.
    const uint8_t values[] = {7, 3, 12};
    uint8_t valueBytes[2] = {};
    PackValues(values, 3, 5, valueBytes);
    EXPECT_EQ(valueBytes[0], 0x67);
    EXPECT_EQ(valueBytes[1], 0x30);

    Streams streams{std::vector<uint8_t>(4), std::vector<uint8_t>(3)};
    UnpackSymbols(&symbolByte, 4, streams.symbols.data());
    UnpackValues(valueBytes, 3, 5, streams.values.data());
    EXPECT_EQ(streams.symbols, std::vector<uint8_t>(symbols, symbols + 4));
    EXPECT_EQ(streams.values, std::vector<uint8_t>(values, values + 3));
    // The symbols 2 and 3 give 7 and -12. The two between them give five zeros: one single zero,
    // and a run whose value 3 stands for four.
    EXPECT_EQ(Expand(streams, 7, 1), (std::vector<int32_t>{7, 0, 0, 0, 0, 0, -12}));
}

TEST(CodecStreams, ThirdThreeBitValueStraddlesTheFirstByte) {
    // Values 0, 0, 7: the 7 sits in bits 6 and 7 of byte 0 and bit 0 of byte 1.
    const uint8_t values[] = {0, 0, 7};
    uint8_t bytes[2] = {};
    PackValues(values, 3, 3, bytes);
    EXPECT_EQ(bytes[0], 0xC0);
    EXPECT_EQ(bytes[1], 0x01);
    const uint8_t noisy[] = {0xC0, 0xFF}; // spare high bits are ignored
    uint8_t out[3] = {};
    // The third value takes bits 6 to 8, so just the lowest bit of the second byte belongs to it.
    UnpackValues(noisy, 3, 3, out);
    EXPECT_EQ(out[2], 7);
}

TEST(CodecStreams, EightBitValuesAreWholeBytes) {
    const uint8_t values[] = {0x12, 0xFE, 0x80};
    uint8_t bytes[3] = {};
    PackValues(values, 3, 8, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), std::vector<uint8_t>(values, values + 3));
}

TEST(CodecStreams, PackingCutsValuesToTheirWidthAndLeavesSpareBitsZero) {
    const uint8_t values[] = {0xFF, 0x00};
    // Starting from 0xAA shows that packing replaces the byte instead of merging into it. 0xFF is
    // cut to 7, or it would spill into the bits of the second value.
    uint8_t bytes[1] = {0xAA};
    PackValues(values, 2, 3, bytes);
    EXPECT_EQ(bytes[0], 0x07);
    const uint8_t symbols[] = {3};
    uint8_t symbolByte = 0xAA;
    PackSymbols(symbols, 1, &symbolByte);
    EXPECT_EQ(symbolByte, 0x03);
}

// Symbols take two bits each, so 5 symbols are 10 bits and need 2 bytes, and 8 fill those 2
// exactly. Three 5-bit values are 15 bits, again 2 bytes.
TEST(CodecStreams, SectionSizesRoundUp) {
    EXPECT_EQ(SymbolSectionBytes(5), 2u);
    EXPECT_EQ(SymbolSectionBytes(8), 2u);
    EXPECT_EQ(SymbolSectionBytes(0), 0u);
    EXPECT_EQ(ValueSectionBytes(3, 5), 2u);
    EXPECT_EQ(ValueSectionBytes(8, 8), 8u);
    EXPECT_EQ(ValueSectionBytes(1, 1), 1u);
}

TEST(CodecStreams, ExpansionCases) {
    struct Case {
        const char* name;
        int W;
        std::vector<uint8_t> symbols, values;
        std::vector<int32_t> expected;
    };
    // A run of value v writes v + 1 zeros, cut off at the end of the plane. When a symbol needs a
    // value and none is left, expansion stops there: in the sixth case the last kZero needs no
    // value but is still not carried out, so two coefficients keep their 99.
    const std::vector<Case> cases = {
        {"run of value 0 writes one zero", 3, {kRun, kPositive}, {0, 5}, {0, 5, 99}},
        {"positive and negative of 0 give 0", 2, {kPositive, kNegative}, {0, 0}, {0, 0}},
        {"zero consumes no value", 3, {kZero, kPositive, kZero}, {4}, {0, 4, 0}},
        {"run stops at the end of the plane", 3, {kPositive, kRun}, {1, 200}, {1, 0, 0}},
        {"symbols running out leave the rest", 4, {kNegative}, {3}, {-3, 99, 99, 99}},
        {"values running out end the expansion",
         4,
         {kPositive, kZero, kNegative, kZero},
         {2},
         {2, 0, 99, 99}},
        {"a full plane ignores what follows",
         2,
         {kPositive, kPositive, kPositive},
         {1, 2, 3},
         {1, 2}},
    };
    for (const Case& c : cases) {
        Streams streams{c.symbols, c.values};
        EXPECT_EQ(Expand(streams, c.W, 1), c.expected) << c.name;
    }
}

// The length 255 + 1 no longer fits in a byte, so counting in eight bits would wrap to no zeros at
// all. The plane is one coefficient longer than the streams fill, which shows that nothing is
// written past the 9.
TEST(CodecStreams, RunOf255WritesTwoHundredFiftySixZeros) {
    Streams streams{{kRun, kPositive}, {255, 9}};
    std::vector<int32_t> plane = Expand(streams, 258, 1);
    EXPECT_EQ(std::count(plane.begin(), plane.begin() + 256, 0), 256);
    EXPECT_EQ(plane[256], 9);
    EXPECT_EQ(plane[257], 99);
}

// An empty value stream must not end the expansion before a symbol asks for a value.
TEST(CodecStreams, AllZeroSymbolsWithoutValuesGiveAZeroPlane) {
    Streams streams{std::vector<uint8_t>(12, kZero), {}};
    EXPECT_EQ(Expand(streams, 4, 3), std::vector<int32_t>(12, 0));
}

// The last coefficient is coded on its own, which leaves 19 zeros for the run, stored as 18.
TEST(CodecStreams, TwentyZerosWithEightBitsAreOneRunAndOneZero) {
    Streams streams = Encode(std::vector<int32_t>(20, 0), 8);
    EXPECT_EQ(streams.symbols, (std::vector<uint8_t>{kRun, kZero}));
    EXPECT_EQ(streams.values, (std::vector<uint8_t>{18}));
}

TEST(CodecStreams, ZeroStretchesInsideThePlane) {
    struct Case {
        int B, zeros;
        std::vector<uint8_t> symbols, values; // of the zeros only
    };
    // A run costs 2 + B bits and single zeros 2 bits each. For B = 8 five zeros tie at 10 bits and
    // stay single, while six become a run; for B = 4 the change comes between three and four. A
    // 4-bit run covers at most 16 zeros, so 40 split into 16 + 16 + 8, stored as 15, 15 and 7.
    const std::vector<Case> cases = {
        {8, 5, {kZero, kZero, kZero, kZero, kZero}, {}},
        {8, 6, {kRun}, {5}},
        {4, 3, {kZero, kZero, kZero}, {}},
        {4, 4, {kRun}, {3}},
        {4, 40, {kRun, kRun, kRun}, {15, 15, 7}},
        {1, 3, {kZero, kZero, kZero}, {}},
    };
    for (const Case& c : cases) {
        // Nonzero coefficients at both ends keep the stretch clear of the last coefficient, which
        // is coded separately.
        std::vector<int32_t> plane(c.zeros + 2, 0);
        plane.front() = 1;
        plane.back() = -1;
        Streams streams = Encode(plane, c.B);
        std::vector<uint8_t> symbols = {kPositive};
        symbols.insert(symbols.end(), c.symbols.begin(), c.symbols.end());
        symbols.push_back(kNegative);
        std::vector<uint8_t> values = {1};
        values.insert(values.end(), c.values.begin(), c.values.end());
        values.push_back(1);
        EXPECT_EQ(streams.symbols, symbols) << c.zeros << " zeros, B = " << c.B;
        EXPECT_EQ(streams.values, values) << c.zeros << " zeros, B = " << c.B;
        EXPECT_EQ(Expand(streams, int(plane.size()), 1), plane);
    }
}

// Of the seven zeros six form the run, stored as 5, and the last gets its own symbol. The other 5
// in the values is the magnitude of the first coefficient.
TEST(CodecStreams, LastCoefficientNeverJoinsARun) {
    Streams streams = Encode({5, 0, 0, 0, 0, 0, 0, 0}, 8);
    EXPECT_EQ(streams.symbols, (std::vector<uint8_t>{kPositive, kRun, kZero}));
    EXPECT_EQ(streams.values, (std::vector<uint8_t>{5, 5}));
}

// The sign comes from the full number but the magnitude is cut to a byte: 300 is stored as 300 -
// 256 = 44 and would decode as 44. Callers have to keep magnitudes at 255 or below.
TEST(CodecStreams, MagnitudesKeepTheirLowEightBits) {
    Streams streams = Encode({255, -255, 300, -1}, 8);
    EXPECT_EQ(streams.symbols, (std::vector<uint8_t>{kPositive, kNegative, kPositive, kNegative}));
    EXPECT_EQ(streams.values, (std::vector<uint8_t>{255, 255, 44, 1}));
}
