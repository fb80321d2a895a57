/*
 * Keeps one offscreen framebuffer with its two renderbuffers in a file-wide record that opening
 * fills, presenting reads and closing resets. Opening leaves it bound, so later drawing lands
 * there. Presenting turns to the window's framebuffer only for the clear and the blit, then binds
 * the offscreen one again for the next frame.
 */
#include "platform/ScaledFrame.h"

namespace {

struct OffscreenFrame {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int32_t width = 0, height = 0;
};

OffscreenFrame frame;

GLuint NewRenderbuffer(GLenum format, int32_t width, int32_t height) {
    GLuint id = 0;
    gl.glGenRenderbuffers(1, &id);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, id);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return id;
}

} // namespace

ScaledRect FitScaled(int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                     int32_t screenHeight) {
    // Comparing the shapes by cross products in 64 bits avoids both overflow and fractions. A
    // 640x480 frame on 1920x1080 gives 921600 against 691200: width 1440, x 240.
    const int64_t wide = int64_t{screenWidth} * frameHeight;
    const int64_t tall = int64_t{screenHeight} * frameWidth;
    if (wide >= tall) {
        // Bars beside the picture: it fills the height.
        const auto width = static_cast<int32_t>((tall + frameHeight / 2) / frameHeight);
        return {(screenWidth - width) / 2, 0, width, screenHeight};
    }
    // Bars above and below; adding half the divisor rounds to the nearest pixel.
    const auto height = static_cast<int32_t>((wide + frameWidth / 2) / frameWidth);
    return {0, (screenHeight - height) / 2, screenWidth, height};
}

bool OpenScaledFrame(int32_t width, int32_t height, int32_t depthBits) {
    // Set before any GL object is made: CloseScaledFrame goes by the width, so the failure path
    // below can clean up through it.
    frame.width = width;
    frame.height = height;
    frame.colour = NewRenderbuffer(GL_RGB8, width, height);
    frame.depth = NewRenderbuffer(depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                                  width, height);
    gl.glGenFramebuffers(1, &frame.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 frame.colour);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame.depth);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        CloseScaledFrame();
        return false;
    }
    // What a window of this size starts with.
    gl.glViewport(0, 0, width, height);
    return true;
}

void PresentScaledFrame(int32_t screenWidth, int32_t screenHeight) {
    if (!frame.framebuffer)
        return;
    const ScaledRect to = FitScaled(frame.width, frame.height, screenWidth, screenHeight);
    // Only the draw binding changes; the offscreen frame stays bound for reading, as the blit's
    // source.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The clear colour is the effects' own and stays. (glClearBufferfv would leave it alone
    // too, but Mesa ignores it on a pbuffer.)
    GLfloat clearColour[4];
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl.glBlitFramebuffer(0, 0, frame.width, frame.height, to.x, to.y, to.x + to.width,
                         to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // GL_FRAMEBUFFER sets the draw and read bindings together.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
}

void CloseScaledFrame() {
    if (frame.width == 0)
        return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &frame.framebuffer);
    const GLuint renderbuffers[2] = {frame.colour, frame.depth};
    gl.glDeleteRenderbuffers(2, renderbuffers);
    // Zeroed fields make a second close return early and turn FrameReadBuffer back to GL_BACK.
    frame = OffscreenFrame{};
}

GLenum FrameReadBuffer() {
    return frame.framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK;
}
