/*
 * Holds the settings globals; their initial values repeat those in SetDefaultSettings, so change
 * both together.
 */
#include "dialog/Settings.h"

int32_t screenWidth = 800;
int32_t screenHeight = 600;
int32_t colorDepth = 32;
bool fullscreen = true;
bool musicEnabled = true;
bool dimFlashes = false;

void SetDefaultSettings() {
    screenWidth = 800;
    screenHeight = 600;
    colorDepth = 32;
    fullscreen = true;
    musicEnabled = true;
    dimFlashes = false;
}
