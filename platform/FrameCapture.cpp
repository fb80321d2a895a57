/*
 * Reads the frame from whichever buffer FrameReadBuffer names and turns OpenGL's bottom-first rows
 * over, so that callers get the top row first.
 */
#include "platform/FrameCapture.h"

#include "platform/GlApi.h"
#include "platform/ScaledFrame.h"

#include <cstring>

std::vector<uint8_t> ReadFrameRgb(int32_t width, int32_t height) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    gl.glReadBuffer(FrameReadBuffer());
    // Rows must pack without padding: at the default alignment of 4, a 5 pixel row of 15 bytes
    // would take 16 and run past the buffer.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * rowBytes],
                    &bottomUp[static_cast<size_t>(height - 1 - y) * rowBytes], rowBytes);
    return topDown;
}
