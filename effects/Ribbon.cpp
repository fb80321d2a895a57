#include "effects/Ribbon.h"

// Placeholders until the scene lands.

void RibbonSceneStart() {}
void SwirlStart() {}
void ScreamInvertOn() {}
void ScreamInvertOff() {}
void ScreamFlicker() {}
void DrawRibbon() {}
void DrawSwirl() {}
void RibbonUpdate() {}
void SwirlUpdate() {}
