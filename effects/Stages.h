// The scene stages. sceneStage only rises: a set-up runs on the first frame of its span that
// finds the stage below its own, so it runs once however many frames its span covers.
#pragma once

#include "effects/SceneState.h"

#include <cstdint>

constexpr int32_t stageOpening = 1;
constexpr int32_t stageTiles = 11;
constexpr int32_t stageTunnel = 12; // counted up to from stageTiles, not entered
constexpr int32_t stageTunnelCamera = 13;
constexpr int32_t stageGem = 21;
constexpr int32_t stageBall = 31;
constexpr int32_t stageRibbon = 41;
constexpr int32_t stageSwirl = 43;
constexpr int32_t stageInvertOn = 44;
constexpr int32_t stageInvertOff = 45;
constexpr int32_t stageFlicker = 46; // the dispatch then draws the cross-fade on random frames
constexpr int32_t stagePlates = 51;
constexpr int32_t stageUrchin = 61;
constexpr int32_t stageTube = 71;
constexpr int32_t stageLogo = 990;

// Raises sceneStage to `stage` and says whether the set-up should run: false when the
// presentation has already reached it (or a later one).
inline bool EnterStage(int32_t stage) {
    if (sceneStage >= stage)
        return false;
    sceneStage = stage;
    return true;
}
