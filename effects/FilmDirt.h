// Film-dirt overlays drawn over every scene.
#pragma once

void DrawDirtSpeck();
void DrawDirtFlash();
void DrawDirtBlotch();
void DrawDirtVeil();
