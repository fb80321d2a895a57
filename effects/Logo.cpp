#include "effects/Logo.h"

// Placeholders until the scene lands.

void LogoSceneStart() {}
void DrawLogoA() {}
void DrawLogoB() {}
void SideImagesFadeIn() {}
void SideImagesFadeOut() {}
void LogoFadeOut() {}
