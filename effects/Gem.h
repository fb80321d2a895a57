// The tumbling gem with its particle cloud.
#pragma once

struct GemTexPair {
    double u, v;
};
struct GemTexStep {
    double du, dv;
};

// Texture coordinates of the rim corners 2..6 and their per-frame drift.
extern GemTexPair gemTexCoord[5];
extern GemTexStep gemTexDrift[5];

void GemSceneStart();
void DrawGem();
void DrawGemScene();
void GemSceneUpdate();
