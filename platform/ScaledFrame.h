// The frame drawn offscreen at the chosen size and shown scaled on a screen of another size,
// for a full-screen run on a display that offers no mode of the chosen size.
#pragma once

#include "platform/GlApi.h"

#include <cstdint>

struct ScaledRect {
    int32_t x, y, width, height;
    bool operator==(const ScaledRect&) const = default;
};

// The largest rectangle of the frame's shape on the screen, centred; the rest are bars.
ScaledRect FitScaled(int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                     int32_t screenHeight);

// Creates the offscreen frame (8-bit colour, depth of `depthBits`) and binds it for drawing and
// reading, viewport on all of it. Needs the framebuffer entry points bound. False when the
// driver cannot make it; nothing is left bound then.
bool OpenScaledFrame(int32_t width, int32_t height, int32_t depthBits);
// Draws the frame onto the window's own back buffer scaled to the screen, the bars black, and
// binds the offscreen frame again. Nothing without an open frame.
void PresentScaledFrame(int32_t screenWidth, int32_t screenHeight);
// Deletes the offscreen frame; the context must still be current. Safe with none open.
void CloseScaledFrame();

// The colour buffer the finished frame is read from: the offscreen frame's while it is open,
// else the back buffer.
GLenum FrameReadBuffer();
