// The two-image cross-fade behind the scenes and the opening's pulsing image.
#pragma once

#include "effects/SceneState.h"

#include <cstdint>

extern double fadeAlpha[3];       // index 1 and 2
extern TextureSlot* fadeImage[3]; // index 1 and 2: slots, bound at draw time
extern int32_t fadePhase;

void ResetCrossFade(TextureSlot* image1, TextureSlot* image2);

void InitCrossFade();
void OpeningSceneStart();
void DrawOpeningPulse();
void DrawCrossFade();
