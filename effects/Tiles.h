// The picture cut into 2 x 4 tiles beside the main scene.
#pragma once

#include "effects/SceneState.h"

#include <cstdint>

extern double tileX[8], tileY[8], tileZ[8];
extern double tileOffsetX[8], tileOffsetY[8], tileOffsetZ[8];
extern bool tileBurst;
// Offset components found at rest in the latest settling pass; at 24, three for each of the 8
// tiles, the burst ends.
extern int32_t tileSettled;
extern TextureSlot* tileImage;
extern double tileU0;
extern double tileShiftX;
// Entry i becomes i / 20, so corner shifts run from 0 to 0.5.
extern double jitterTable[11];

void ResetTiles(TextureSlot* image, double u0, double shiftX);

void InitTiles();
void FillJitterTable();
void DrawTiles();
void DrawTilesJittered();
void BurstTiles();
void SlideTiles13();
void SlideTiles58();
void SlideTiles106();
void SlideTiles154();
void StepTiles219();
void StepTiles252();
