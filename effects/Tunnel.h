// The funnel of flare sprites (prepared at 13 s, shown from 42 s).
#pragma once

void TileSceneStart();
void TunnelSceneStart();
void TunnelCameraMove();
void DrawFlareTunnel();
void TunnelUpdate();
