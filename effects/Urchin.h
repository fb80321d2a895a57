// The spiny ball of wavy spokes.
#pragma once

void UrchinSceneStart();
void DrawUrchin();
void UrchinUpdate();
