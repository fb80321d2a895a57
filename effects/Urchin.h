// The spiny ball of wavy spokes: flares along every spoke, a shell around it all, a jump to a new
// place on every beat and a tile step on every beat of the second clock.
#pragma once

#include <cstdint>

// A point of the common spoke shape, in the spoke's own frame; the wave index moves it in y.
struct UrchinCurvePoint {
    double x, y, z;
    int32_t phase; // index into circleCos
};

// A spoke's direction: rotations in degrees about x, then y, then z.
struct UrchinSpoke {
    int32_t x, y, z;
};

constexpr int urchinCurveLength = 10;
constexpr int urchinSpokeCount = 50;

// Records 1..10 and 1..50; entry 0 is unused.
extern UrchinCurvePoint urchinCurve[urchinCurveLength + 1];
extern UrchinSpoke urchinSpoke[urchinSpokeCount + 1];

void UrchinSceneStart();
void DrawUrchin();
void UrchinUpdate();
