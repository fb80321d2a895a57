// The ball of nested speck-textured spheres.
#pragma once

void BallSceneStart();
void DrawGlowBall();
void BallSceneUpdate();
