// The quiet plates: two faint pulsing dirt plates and a small one turning close to the viewer.
#pragma once

void PlateSceneStart();
void DrawPlates();
void PlateUpdate();
