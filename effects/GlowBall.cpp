#include "effects/GlowBall.h"

// Placeholders until the scene lands.

void BallSceneStart() {}
void DrawGlowBall() {}
void BallSceneUpdate() {}
