// The ribbon, the swirl and the scream interludes.
#pragma once

struct RibbonPoint {
    float x, y, z;
};
struct RibbonTexPair {
    double u, v;
};

extern RibbonPoint ribbonPoint[65]; // corners 1..64; entry 0 unused
extern RibbonTexPair ribbonTexA;    // even strip vertices
extern RibbonTexPair ribbonTexB;    // odd strip vertices; its u is also the ribbon's alpha

void RibbonSceneStart();
void SwirlStart();
void ScreamInvertOn();
void ScreamInvertOff();
void ScreamFlicker();
void DrawRibbon();
void DrawSwirl();
void RibbonUpdate();
void SwirlUpdate();
