// The wobbling tube.
#pragma once

void TubeSceneStart();
void DrawTube();
void TubeUpdate();
