#include "timeline/Schedule.h"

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
#include "timeline/Timeline.h"

#include <initializer_list>

namespace {

enum Fill {
    Every,     // the procedure in every entry of the span
    OneInThree // per entry, in ascending order: the procedure if RandomInt(3) == 1
};

// One row of the schedule; both bounds in ms and inclusive.
struct Span {
    int32_t from;
    int32_t to;
    EffectProc proc;
    Fill fill = Every;
};

struct LayerSchedule {
    Layer* layer;
    std::initializer_list<Span> spans;
};

// One row per span, as the schedule tables read.
// clang-format off
// layer1: scene set-ups.
const std::initializer_list<Span> setupSpans = {
    {0, 1000, OpeningSceneStart},
    {13000, 13500, TileSceneStart},
    {42000, 42500, TunnelSceneStart},
    {50350, 50850, TunnelCameraMove},
    {58330, 58830, GemSceneStart},
    {106100, 106600, BallSceneStart},
    {154000, 154500, RibbonSceneStart},
    {167700, 168200, SwirlStart},
    {182300, 182800, ScreamInvertOn},
    {186240, 186740, ScreamInvertOff},
    {202380, 202880, ScreamFlicker},
    {206810, 207310, PlateSceneStart},
    {219400, 219900, UrchinSceneStart},
    {252300, 252800, TubeSceneStart},
    {291000, 291500, LogoSceneStart},
};

// layer2: one-shot tile bursts.
const std::initializer_list<Span> burstSpans = {
    {42350, 42850, BurstTiles},
    {50350, 50850, BurstTiles},
    {74310, 74810, BurstTiles},
    {82270, 82770, BurstTiles},
    {90290, 90790, BurstTiles},
    {137658, 138158, BurstTiles},
};

// layer3: main picture of each scene.
const std::initializer_list<Span> pictureSpans = {
    {0, 12999, DrawOpeningPulse},
    {42000, 58329, DrawFlareTunnel},
    {58330, 106099, DrawGemScene},
    {106100, 153999, DrawGlowBall},
    {154000, 167699, DrawRibbon},
    {167700, 172399, DrawSwirl},
    {172400, 202379, DrawRibbon},
    {202380, 206809, DrawRibbon, OneInThree},
    {206810, 219399, DrawPlates},
    {219400, 252299, DrawUrchin},
    {252300, 290999, DrawTube},
    {291534, 297999, DrawLogoA},
    {298000, 304999, DrawLogoB},
    {305000, 306500, DrawLogoA},
};

// layer4: the picture tiles.
const std::initializer_list<Span> tileSpans = {
    {42000, 202379, DrawTiles},
    {219400, 290999, DrawTiles},
};

// layer5: film dirt.
const std::initializer_list<Span> dirtSpans = {
    {87767, 91000, DrawDirtBlotch},
    {99589, 101824, DrawDirtBlotch},
    {105358, 108155, DrawDirtBlotch},
    {182300, 186239, DrawDirtBlotch},
    {202380, 206809, DrawDirtBlotch},
    {219400, 290999, DrawDirtVeil},
};

// layer6: dirt flashes.
const std::initializer_list<Span> flashSpans = {
    {202380, 206809, DrawDirtFlash},
};

// layer7: tile updates, after the swap.
const std::initializer_list<Span> tileUpdateSpans = {
    {42000, 58329, SlideTiles13},
    {58330, 106099, SlideTiles58},
    {106100, 137123, SlideTiles106},
    {138125, 153999, SlideTiles106},
    {154000, 167699, SlideTiles154},
    {172400, 201770, SlideTiles154},
};

// layer8: scene updates, after the swap.
const std::initializer_list<Span> updateSpans = {
    {42000, 58329, TunnelUpdate},
    {58330, 106099, GemSceneUpdate},
    {106100, 137123, BallSceneUpdate},
    {138125, 153999, BallSceneUpdate},
    {154000, 167699, RibbonUpdate},
    {167700, 172399, SwirlUpdate},
    {172400, 206809, RibbonUpdate},
    {206810, 219399, PlateUpdate},
    {219400, 252299, UrchinUpdate},
    {252300, 290999, TubeUpdate},
    {291534, 295999, SideImagesFadeIn},
    {296000, 297999, SideImagesFadeOut},
    {298000, 302999, SideImagesFadeIn},
    {303000, 304999, SideImagesFadeOut},
    {305000, 306500, LogoFadeOut},
};
// clang-format on

const LayerSchedule schedule[] = {
    {&layer1, setupSpans},      {&layer2, burstSpans},  {&layer3, pictureSpans},
    {&layer4, tileSpans},       {&layer5, dirtSpans},   {&layer6, flashSpans},
    {&layer7, tileUpdateSpans}, {&layer8, updateSpans},
};

void StoreSpan(Layer& layer, const Span& span) {
    for (int32_t t = span.from; t <= span.to; ++t) {
        // The flickering span draws one number per entry, in ascending order.
        if (span.fill == OneInThree && RandomInt(3) != 1)
            continue;
        layer[static_cast<std::size_t>(t)] = span.proc;
    }
}

} // namespace

void BuildTimeline() {
    for (const LayerSchedule& entry : schedule) {
        entry.layer->fill(EmptyEffect);
        for (const Span& span : entry.spans)
            StoreSpan(*entry.layer, span);
    }
}
