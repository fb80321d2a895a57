// Film-dirt overlays drawn over every scene.
#pragma once

// Shared by the blotch and the veil, never reset: the veil starts where the blotch last was.
extern double dirtOffset; // place on the diagonal 0..0.99; also the blotch's opacity
extern double dirtAngle;  // degrees 0..359; the veil's rotation

void DrawDirtSpeck();
void DrawDirtFlash();
void DrawDirtBlotch();
void DrawDirtVeil();
