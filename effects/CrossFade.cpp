#include "effects/CrossFade.h"

// Placeholders until the scene lands.

double fadeAlpha[3];
TextureSlot* fadeImage[3];
int32_t fadePhase = 0;

void ResetCrossFade(TextureSlot*, TextureSlot*) {}

void InitCrossFade() {}
void OpeningSceneStart() {}
void DrawOpeningPulse() {}
void DrawCrossFade() {}
