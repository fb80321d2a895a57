#include "effects/Urchin.h"

// Placeholders until the scene lands.

void UrchinSceneStart() {}
void DrawUrchin() {}
void UrchinUpdate() {}
