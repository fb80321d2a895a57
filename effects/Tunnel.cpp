#include "effects/Tunnel.h"

// Placeholders until the scene lands.

void TileSceneStart() {}
void TunnelSceneStart() {}
void TunnelCameraMove() {}
void DrawFlareTunnel() {}
void TunnelUpdate() {}
