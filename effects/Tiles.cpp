#include "effects/Tiles.h"

// Placeholders until the scene lands.

double tileX[8], tileY[8], tileZ[8];
double tileOffsetX[8], tileOffsetY[8], tileOffsetZ[8];
bool tileBurst = false;
int32_t tileSettled = 0;
TextureSlot* tileImage = nullptr;
double tileU0 = 0;
double tileShiftX = 0;
double jitterTable[11];

void ResetTiles(TextureSlot*, double, double) {}

void InitTiles() {}
void FillJitterTable() {}
void DrawTiles() {}
void DrawTilesJittered() {}
void BurstTiles() {}
void SlideTiles13() {}
void SlideTiles58() {}
void SlideTiles106() {}
void SlideTiles154() {}
void StepTiles219() {}
void StepTiles252() {}
