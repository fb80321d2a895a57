#include "effects/Tube.h"

// Placeholders until the scene lands.

void TubeSceneStart() {}
void DrawTube() {}
void TubeUpdate() {}
