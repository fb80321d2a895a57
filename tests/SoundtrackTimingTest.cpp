// The soundtrack against the presentation's own timeline: its beats where the pictures act on
// them, its sections where the schedule starts them.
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
#include "support/SoundtrackFile.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Events of the beat clocks, where the presentation's own timeline at 15 ms frames shows them,
// are onsets of the music.
TEST(SoundtrackTiming, SoundtrackBeatsFallOnTheTimelinesClocks) {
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
TEST(SoundtrackTiming, SoundtrackSectionsStartWhereTheScheduleDoes) {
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
