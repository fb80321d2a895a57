// The quiet plates.
#pragma once

void PlateSceneStart();
void DrawPlates();
void PlateUpdate();
