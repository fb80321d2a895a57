// The presentation's settings: set to defaults at start-up, changed only by the dialog.
#pragma once

#include <cstdint>

extern int32_t screenWidth;
extern int32_t screenHeight;
extern int32_t colorDepth; // 32 or 16
extern bool fullscreen;
extern bool musicEnabled;
extern bool dimFlashes; // darken the moments that flash (off: the show as made)

void SetDefaultSettings();
