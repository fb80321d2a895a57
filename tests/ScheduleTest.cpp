/*
 * Builds the timeline and compares its eight layers, arrays of function pointers indexed by time,
 * with a second table of spans. Gaps count as much as spans: an entry outside them must hold
 * EmptyEffect. The flickering ribbon span depends on random draws, so it is checked by replaying
 * the generator, which must be reset before every build. Further tests pin down single entries at
 * span ends and the lengths of the set-up spans.
 */
#include "effects/CrossFade.h"
#include "effects/FilmDirt.h"
#include "effects/Gem.h"
#include "effects/GlowBall.h"
#include "effects/Logo.h"
#include "effects/Plates.h"
#include "effects/Ribbon.h"
#include "effects/Tiles.h"
#include "effects/Tube.h"
#include "effects/Tunnel.h"
#include "effects/Urchin.h"
#include "engine/Random.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both ends are inclusive, so a row covers to - from + 1 entries. The name serves only the failure
// messages, where a function pointer would tell nothing.
struct Row {
    int layer;
    int32_t from, to;
    EffectProc proc;
    const char* name;
};

// The # operator turns the function's own name into the text, so the two cannot drift apart.
#define ROW(layer, from, to, proc)                                                                 \
    { layer, from, to, proc, #proc }

// The layer tables, typed in independently of the schedule's own data. The flickering ribbon
// span (layer 3, 202380..206809) is checked on its own.
const Row expectedRows[] = {
    ROW(1, 0, 1000, OpeningSceneStart),       ROW(1, 13000, 13500, TileSceneStart),
    ROW(1, 42000, 42500, TunnelSceneStart),   ROW(1, 50350, 50850, TunnelCameraMove),
    ROW(1, 58330, 58830, GemSceneStart),      ROW(1, 106100, 106600, BallSceneStart),
    ROW(1, 154000, 154500, RibbonSceneStart), ROW(1, 167700, 168200, SwirlStart),
    ROW(1, 182300, 182800, ScreamInvertOn),   ROW(1, 186240, 186740, ScreamInvertOff),
    ROW(1, 202380, 202880, ScreamFlicker),    ROW(1, 206810, 207310, PlateSceneStart),
    ROW(1, 219400, 219900, UrchinSceneStart), ROW(1, 252300, 252800, TubeSceneStart),
    ROW(1, 291000, 291500, LogoSceneStart),

    ROW(2, 42350, 42850, BurstTiles),         ROW(2, 50350, 50850, BurstTiles),
    ROW(2, 74310, 74810, BurstTiles),         ROW(2, 82270, 82770, BurstTiles),
    ROW(2, 90290, 90790, BurstTiles),         ROW(2, 137658, 138158, BurstTiles),

    ROW(3, 0, 12999, DrawOpeningPulse),       ROW(3, 42000, 58329, DrawFlareTunnel),
    ROW(3, 58330, 106099, DrawGemScene),      ROW(3, 106100, 153999, DrawGlowBall),
    ROW(3, 154000, 167699, DrawRibbon),       ROW(3, 167700, 172399, DrawSwirl),
    ROW(3, 172400, 202379, DrawRibbon),       ROW(3, 206810, 219399, DrawPlates),
    ROW(3, 219400, 252299, DrawUrchin),       ROW(3, 252300, 290999, DrawTube),
    ROW(3, 291534, 297999, DrawLogoA),        ROW(3, 298000, 304999, DrawLogoB),
    ROW(3, 305000, 306500, DrawLogoA),

    ROW(4, 42000, 202379, DrawTiles),         ROW(4, 219400, 290999, DrawTiles),

    ROW(5, 87767, 91000, DrawDirtBlotch),     ROW(5, 99589, 101824, DrawDirtBlotch),
    ROW(5, 105358, 108155, DrawDirtBlotch),   ROW(5, 182300, 186239, DrawDirtBlotch),
    ROW(5, 202380, 206809, DrawDirtBlotch),   ROW(5, 219400, 290999, DrawDirtVeil),

    ROW(6, 202380, 206809, DrawDirtFlash),

    ROW(7, 42000, 58329, SlideTiles13),       ROW(7, 58330, 106099, SlideTiles58),
    ROW(7, 106100, 137123, SlideTiles106),    ROW(7, 138125, 153999, SlideTiles106),
    ROW(7, 154000, 167699, SlideTiles154),    ROW(7, 172400, 201770, SlideTiles154),

    ROW(8, 42000, 58329, TunnelUpdate),       ROW(8, 58330, 106099, GemSceneUpdate),
    ROW(8, 106100, 137123, BallSceneUpdate),  ROW(8, 138125, 153999, BallSceneUpdate),
    ROW(8, 154000, 167699, RibbonUpdate),     ROW(8, 167700, 172399, SwirlUpdate),
    ROW(8, 172400, 206809, RibbonUpdate),     ROW(8, 206810, 219399, PlateUpdate),
    ROW(8, 219400, 252299, UrchinUpdate),     ROW(8, 252300, 290999, TubeUpdate),
    ROW(8, 291534, 295999, SideImagesFadeIn), ROW(8, 296000, 297999, SideImagesFadeOut),
    ROW(8, 298000, 302999, SideImagesFadeIn), ROW(8, 303000, 304999, SideImagesFadeOut),
    ROW(8, 305000, 306500, LogoFadeOut),
};

#undef ROW

// Both ends belong to the span, which makes 206809 - 202380 + 1 = 4430 entries and as many random
// draws.
constexpr int32_t flickerFrom = 202380;
constexpr int32_t flickerTo = 206809;

// The null at index 0 lets layer numbers 1 to 8 be used directly; layer 0 must not be passed to
// At.
Layer* const layers[9] = {nullptr, &layer1, &layer2, &layer3, &layer4,
                          &layer5, &layer6, &layer7, &layer8};

// Does no range check of its own: t must be a valid index into the layer.
EffectProc At(int layer, int32_t t) {
    return (*layers[layer])[static_cast<std::size_t>(t)];
}

class ScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearTimeline();
        // The reset must come before the build, which draws random numbers for the flickering
        // span. Otherwise its entries would depend on the tests that ran earlier.
        ResetRandom();
        BuildTimeline();
    }
    // The layers are global, so they are emptied to keep this schedule from reaching other tests
    // in the same process.
    void TearDown() override { ClearTimeline(); }
};

TEST_F(ScheduleTest, EveryEntryOfEveryLayerMatchesTheTables) {
    for (int layer = 1; layer <= 8; ++layer) {
        // Spreads the rows over one pointer per entry. Null marks an entry that no row covers, so
        // the comparison below reaches the gaps as well as the spans.
        std::vector<const Row*> expected(timelineLength, nullptr);
        for (const Row& row : expectedRows)
            if (row.layer == layer)
                for (int32_t t = row.from; t <= row.to; ++t) {
                    // Guards the table itself: a later row would silently replace an earlier one,
                    // and the test would then compare against the wrong function.
                    ASSERT_EQ(expected[t], nullptr) << "table rows overlap, layer " << layer;
                    expected[t] = &row;
                }
        for (int32_t t = 0; t < timelineLength; ++t) {
            // Whether these entries hold the ribbon depends on the generator, so no fixed row can
            // describe them.
            if (layer == 3 && t >= flickerFrom && t <= flickerTo)
                continue;
            const EffectProc want = expected[t] ? expected[t]->proc : EmptyEffect;
            // ASSERT stops at the first wrong entry; a shifted span would otherwise report
            // hundreds of failures.
            ASSERT_EQ(At(layer, t), want) << "layer " << layer << " entry " << t << " should hold "
                                          << (expected[t] ? expected[t]->name : "EmptyEffect");
        }
    }
}

TEST_F(ScheduleTest, FlickeringRibbonDrawsOneNumberPerEntryInAscendingOrder) {
    // SetUp's build has already used up numbers, so the generator goes back to where that build
    // began.
    ResetRandom();
    int ribbons = 0;
    for (int32_t t = flickerFrom; t <= flickerTo; ++t) {
        // A number is drawn for every entry, also for those left empty. Skipping a draw would
        // shift the answers for the entries after it.
        const EffectProc want = RandomInt(3) == 1 ? DrawRibbon : EmptyEffect;
        ASSERT_EQ(At(3, t), want) << "entry " << t;
        // The comparison yields 0 or 1, so this counts the entries that hold the ribbon.
        ribbons += want == DrawRibbon;
    }
    // Exactly 4430 numbers were drawn: the build left the generator where this loop is now.
    const int32_t nextAfterTest = RandomInt(1000000);
    // Repeats the set-up from the same generator state, so that only the number of draws made by
    // the build decides what comes next.
    ClearTimeline();
    ResetRandom();
    BuildTimeline();
    // Equal values show that the build used as many numbers as the loop above, with none drawn
    // before or after the flickering span.
    EXPECT_EQ(RandomInt(1000000), nextAfterTest);
    // Integer division gives 1476, so 1356 to 1596 ribbons pass. This catches a generator whose
    // remainders are badly uneven, which the replay alone would accept.
    EXPECT_NEAR(ribbons, 4430 / 3, 120);
}

// A single entry with its expected function; the text explains in a failure message why that entry
// matters.
struct EdgeCase {
    int layer;
    int32_t t;
    EffectProc want;
    const char* what;
};

TEST_F(ScheduleTest, EdgeEntries) {
    // Many cases come in pairs around a boundary: entry 1000 still holds the opening set-up and
    // 1001 is empty, so an end treated as exclusive or one too long fails here.
    const EdgeCase cases[] = {
        {1, 0, OpeningSceneStart, "first entry"},
        {3, 0, DrawOpeningPulse, "first entry"},
        {1, 1000, OpeningSceneStart, "opening set-up covers 1001 entries"},
        {1, 1001, EmptyEffect, "opening set-up ends"},
        {1, 12999, EmptyEffect, "before the 13 s set-up"},
        {1, 13500, TileSceneStart, "set-up covers 501 entries"},
        {1, 13501, EmptyEffect, "set-up ends"},
        {3, 12999, DrawOpeningPulse, "last pulse"},
        {3, 13000, EmptyEffect, "tiles scene has no main picture"},
        {3, 41999, EmptyEffect, "tiles scene has no main picture"},
        {3, 291000, EmptyEffect, "logo gap"},
        {3, 291533, EmptyEffect, "logo gap"},
        {3, 291534, DrawLogoA, "logo begins"},
        {3, 306500, DrawLogoA, "last entry"},
        {8, 306500, LogoFadeOut, "last entry"},
        {7, 137124, EmptyEffect, "ball scene stands still"},
        {7, 138124, EmptyEffect, "ball scene stands still"},
        {8, 137124, EmptyEffect, "ball scene stands still"},
        {8, 138124, EmptyEffect, "ball scene stands still"},
        {8, 138125, BallSceneUpdate, "ball scene moves again"},
        {7, 167700, EmptyEffect, "no tile update during the swirl"},
        {7, 172399, EmptyEffect, "no tile update during the swirl"},
        {7, 201770, SlideTiles154, "last tile update"},
        {7, 201771, EmptyEffect, "tile updates end"},
        {7, 306500, EmptyEffect, "tile updates end"},
        {4, 202380, EmptyEffect, "tiles pause"},
        {4, 219399, EmptyEffect, "tiles pause"},
        {5, 91000, DrawDirtBlotch, "blotch span includes its end"},
        {5, 91001, EmptyEffect, "after the blotch"},
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(At(c.layer, c.t), c.want)
            << "layer " << c.layer << " entry " << c.t << ": " << c.what;
}

// Measures the spans from the built layer without using the table of rows, so a mistake made in
// both places can still be found.
TEST_F(ScheduleTest, SetupSpansHave501EntriesExceptTheFirst) {
    std::vector<int> lengths;
    int32_t run = 0;
    for (int32_t t = 0; t < timelineLength; ++t) {
        // A run grows while entries are filled and is stored at the first empty one. This works
        // because the set-up spans have gaps between them and the last one ends before the layer
        // does; touching spans would count as one.
        if (layer1[t] != EmptyEffect) {
            ++run;
        } else if (run > 0) {
            lengths.push_back(run);
            run = 0;
        }
    }
    ASSERT_EQ(lengths.size(), 15u);
    // 0 to 1000 inclusive is 1001 entries, while 13000 to 13500 is 501.
    EXPECT_EQ(lengths[0], 1001);
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], 501) << "set-up " << i;
}

} // namespace
