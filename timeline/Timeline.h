// The eight per-millisecond layers of effect procedures and the frame dispatch.
#pragma once

#include "effects/SceneState.h"

#include <array>
#include <cstddef>
#include <cstdint>

using EffectProc = void (*)();

// Does nothing; fills every entry the schedule leaves unassigned.
void EmptyEffect();

constexpr int32_t timelineLength = 306501; // entries 0 .. 306500 ms
using Layer = std::array<EffectProc, timelineLength>;

extern Layer layer1, layer2, layer3, layer4, layer5, layer6, layer7, layer8;

// Everything of a frame before the buffer swap.
void DrawPhase(int32_t t);
// Everything of a frame after the buffer swap: state updates for the coming frames.
void AdvancePhase(int32_t t);

// The entry of a layer at t; times outside 0..306500 and unfilled entries give EmptyEffect.
EffectProc LayerEntry(const Layer& layer, int32_t t);

// Empties all eight layers (tests build the timeline more than once).
void ClearTimeline();
