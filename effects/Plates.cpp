#include "effects/Plates.h"

// Placeholders until the scene lands.

void PlateSceneStart() {}
void DrawPlates() {}
void PlateUpdate() {}
