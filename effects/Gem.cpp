#include "effects/Gem.h"

// Placeholders until the scene lands.

void GemSceneStart() {}
void DrawGem() {}
void DrawGemScene() {}
void GemSceneUpdate() {}
