// A frame drawn with real OpenGL whose top rows can be told from the rest: for tests of which
// way up a frame reaches a PNG or the screen.
#pragma once

#include <cstdint>

// Clears the `width` x `height` frame to grey level `background` (0 black, 1 white, as an effect
// may leave the clear colour), draws its top `marker` rows red and waits for the drawing. The
// viewport is the whole frame afterwards.
void DrawMarkedFrame(int32_t width, int32_t height, int32_t marker, float background);
