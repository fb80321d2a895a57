// The logo finale.
#pragma once

void LogoSceneStart();
void DrawLogoA();
void DrawLogoB();
void SideImagesFadeIn();
void SideImagesFadeOut();
void LogoFadeOut();
