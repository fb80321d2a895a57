#include "effects/FilmDirt.h"

// Placeholders until the scene lands.

void DrawDirtSpeck() {}
void DrawDirtFlash() {}
void DrawDirtBlotch() {}
void DrawDirtVeil() {}
