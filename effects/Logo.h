// The logo finale on white: the logo in the centre, two image strips beside it that fade in and
// out showing one half of their pictures, then everything fades out.
#pragma once

#include "effects/SceneState.h"

extern TextureSlot* logoImage;
extern TextureSlot* leftImage;
extern TextureSlot* rightImage;
extern double logoAlpha, leftAlpha, rightAlpha;

void LogoSceneStart();
void DrawLogoA();
void DrawLogoB();
void SideImagesFadeIn();
void SideImagesFadeOut();
void LogoFadeOut();
