/*
 * Runs the effect procedures due at a playback time, in two halves: DrawPhase calls layers 1 to 6
 * with time-windowed extras between them, AdvancePhase calls layers 7 and 8. Both look entries up
 * through LayerEntry, which turns null and out-of-range ones into EmptyEffect. The call order is
 * the drawing order.
 */
#include "timeline/Timeline.h"

#include "effects/CrossFade.h"
#include "effects/FilmDirt.h"
#include "effects/Stages.h"
#include "effects/Tiles.h"
#include "engine/Random.h"

Layer layer1, layer2, layer3, layer4, layer5, layer6, layer7, layer8;

void EmptyEffect() {}

EffectProc LayerEntry(const Layer& layer, int32_t t) {
    if (t < 0 || t >= timelineLength)
        return EmptyEffect;
    EffectProc proc = layer[static_cast<std::size_t>(t)];
    return proc ? proc : EmptyEffect;
}

namespace {

void CallLayer(const Layer& layer, int32_t t) {
    LayerEntry(layer, t)();
}

// Beat flashes of the opening scenes, driven by the dispatch itself below 42350 ms.
void BuiltInBeat(int32_t t) {
    // With beatNext at 1000, frames from 1005 to 1290 flash; the one at 1305 flashes too and then
    // sets the next beat to 1305 + beatInterval.
    if (beatNext <= t) {
        DrawDirtFlash();
        DrawTilesJittered();
    }
    if (t - 300 >= beatNext)
        beatNext = t + beatInterval;
}

} // namespace

void DrawPhase(int32_t t) {
    CallLayer(layer1, t);
    CallLayer(layer2, t);
    if (13000 <= t && t < 202380)
        DrawCrossFade();
    if (sceneStage == stageFlicker) {
        if (RandomInt(5) > 2)
            DrawCrossFade();
    }
    CallLayer(layer3, t);
    if (sceneStage == stageTiles && beatNext > t)
        DrawTiles();
    CallLayer(layer4, t);
    if (t < 291000)
        DrawDirtSpeck();
    CallLayer(layer5, t);
    CallLayer(layer6, t);
    if (t < 42350)
        BuiltInBeat(t);
}

void AdvancePhase(int32_t t) {
    if (13000 <= t && t < 42000 && beatNext > t)
        SlideTiles13();
    CallLayer(layer7, t);
    CallLayer(layer8, t);
}

void ClearTimeline() {
    for (Layer* layer : {&layer1, &layer2, &layer3, &layer4, &layer5, &layer6, &layer7, &layer8})
        layer->fill(nullptr);
}
