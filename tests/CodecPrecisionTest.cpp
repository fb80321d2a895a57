// The decoder refuses to run while the x87 unit rounds to fewer than 64 bits, and the program
// then stops with a report that says so, instead of showing subtly different pictures.
#include "codec/Zrk.h"
#include "codec/ZrkExtended.h"
#include "codec/ZrkPrecision.h"
#include "engine/ImageTexture.h"
#include "support/GlRecorder.h"
#include "support/ZrkFixtures.h"

#include <gtest/gtest.h>

namespace {

#if !OSTREL_CODEC_PORTABLE && (defined(__x86_64__) || defined(__i386__))
constexpr bool kUsesX87 = true;

uint16_t ControlWord() {
    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void SetControlWord(uint16_t control) {
    __asm__ volatile("fldcw %0" : : "m"(control));
}
#else
constexpr bool kUsesX87 = false;
uint16_t ControlWord() {
    return 0;
}
void SetControlWord(uint16_t) {}
#endif

// Sets the precision control to 53 bits (binary 10) for its lifetime.
struct DoublePrecision {
    uint16_t saved = ControlWord();
    DoublePrecision() { SetControlWord(uint16_t((saved & ~0x300) | 0x200)); }
    ~DoublePrecision() { SetControlWord(saved); }
};

} // namespace

TEST(CodecPrecision, DecodingRefusesA53BitUnitAndWorksAgainAt64) {
    if (!kUsesX87)
        GTEST_SKIP() << "this build decodes with the integer emulation";
    ScratchDir dir;
    const std::string path = (dir.path / "p.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 8, 3), 8, 8, 3).Ok());
    ImageHeader header;
    std::vector<uint8_t> pixels;
    {
        DoublePrecision lowered;
        const ZrkResult result = DecodeImage(path.c_str(), header, pixels, true);
        EXPECT_EQ(result.status, ZrkStatus::Refused);
        EXPECT_EQ(result.message, path + ": the x87 unit is set to round to 53 bits, not the 64 "
                                         "bits the decoder computes with");
        EXPECT_TRUE(pixels.empty());
    }
    EXPECT_TRUE(CheckArithmeticPrecision().Ok());
    EXPECT_TRUE(DecodeImage(path.c_str(), header, pixels, true).Ok());
    EXPECT_EQ(pixels.size(), 8u * 8u * 4u);
}

TEST(CodecPrecisionDeathTest, TheProgramStopsWithAReport) {
    if (!kUsesX87)
        GTEST_SKIP() << "this build decodes with the integer emulation";
    ScratchDir dir;
    const std::string path = (dir.path / "p.zrk").string();
    ASSERT_TRUE(WriteZrk(path, PatternPixels(8, 8, 3), 8, 8, 3).Ok());
    // Plain patterns only: Windows' GoogleTest matches with simple regular expressions.
    EXPECT_EXIT(
        {
            GlRecorder rec;
            DoublePrecision lowered;
            ImageTexture::Load(path.c_str(), 3, false);
        },
        testing::ExitedWithCode(1),
        "mvxTexture: Could not load Texture\n.*p.zrk: the x87 unit is set to round to 53 bits");
}
