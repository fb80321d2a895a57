// The window module with real OpenGL through SDL's offscreen driver (EGL, Mesa; Linux only).
// Full screen on a display without a mode of the chosen size: the offscreen driver lists no
// modes to switch to, its desktop is 1024 x 768. The frame is drawn and read back at the chosen
// size, and the buffer swap shows it scaled into the middle of the screen between black bars.
#include "engine/mvx_WinAPI.h"
#include "platform/FrameCapture.h"
#include "platform/GlApi.h"
#include "platform/ScaledFrame.h"
#include "shell/Program.h"
#include "support/MarkedFrame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A tall frame on a wide screen, so that the bars stand beside it.
constexpr int32_t width = 320, height = 480, marker = 12;

struct Rgb {
    int r, g, b;
};

// Pixel (x, y) of top-down RGB rows `rowWidth` wide.
Rgb At(const std::vector<uint8_t>& rgb, int32_t rowWidth, int32_t x, int32_t y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * rowWidth + x) * 3];
    return {p[0], p[1], p[2]};
}

// The window's own back buffer, top row first.
std::vector<uint8_t> ReadScreen(int32_t screenWidth, int32_t screenHeight) {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(screenWidth) * screenHeight * 3);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glReadBuffer(GL_BACK);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(screenWidth) * 3;
    for (int32_t y = 0; y < screenHeight; ++y)
        std::copy_n(&bottomUp[(screenHeight - 1 - y) * row], row, &topDown[y * row]);
    return topDown;
}

void Print(const char* name, Rgb c) {
    std::fprintf(stderr, "%s %d %d %d\n", name, c.r, c.g, c.b);
}

// Opens the display full screen at the chosen size, draws, swaps and reports what it read.
[[noreturn]] void DrawScaledAndReport() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    BindPlatform();
    OpenDisplay("scaled", width, height, 32, true);
    int screenWidth = 0, screenHeight = 0;
    SDL_GL_GetDrawableSize(mainWindow, &screenWidth, &screenHeight);
    std::fprintf(stderr, "display %d x %d, screen %d x %d\n", displayWidth, displayHeight,
                 screenWidth, screenHeight);
    DrawMarkedFrame(width, height, marker, 1);
    const std::vector<uint8_t> frame = ReadFrameRgb(width, height);
    Print("frame top", At(frame, width, width / 2, 0));
    Print("frame bottom", At(frame, width, width / 2, height - 1));
    // The window's back buffer all white (the clear colour the frame left), bars included.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    if (!SwapDisplayBuffers())
        std::exit(1);
    // The next frame's clear goes to the offscreen frame again, in the effects' clear colour.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    Print("next frame top", At(ReadFrameRgb(width, height), width, width / 2, 0));
    const std::vector<uint8_t> screen = ReadScreen(screenWidth, screenHeight);
    // 1024 x 768 holds the 2:3 frame 512 wide, from x = 256.
    const int32_t middle = screenHeight / 2;
    Print("left bar", At(screen, screenWidth, 255, middle));
    Print("picture left", At(screen, screenWidth, 256, middle));
    Print("picture right", At(screen, screenWidth, 767, middle));
    Print("right bar", At(screen, screenWidth, 768, middle));
    Print("picture top", At(screen, screenWidth, 512, 0));
    Print("picture under marker", At(screen, screenWidth, 512, 2 * marker + 1));
    CloseDisplay();
    std::exit(0);
}

TEST(OffscreenDisplay, FullScreenFrameDrawnAtTheChosenSizeAndShownScaledBetweenBlackBars) {
    EXPECT_EXIT(DrawScaledAndReport(), testing::ExitedWithCode(0),
                "display 320 x 480, screen 1024 x 768\n"
                "frame top 255 0 0\nframe bottom 255 255 255\nnext frame top 255 255 255\n"
                "left bar 0 0 0\npicture left 255 255 255\npicture right 255 255 255\n"
                "right bar 0 0 0\npicture top 255 0 0\npicture under marker 255 255 255\n");
}

// Only what ends the presentation enters the queue: one event per frame reaches Escape at once.
TEST(OffscreenDisplay, EscapeBehindThousandsOfMovesIsTheNextEventTaken) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            BindPlatform();
            OpenDisplay("events", 64, 48, 32, false);
            SDL_PumpEvents();
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            for (int i = 0; i < 3000; ++i) {
                event.motion.x = i % 64;
                SDL_PushEvent(&event);
            }
            event = SDL_Event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&event);
            PumpOneMessage();
            std::fprintf(stderr, "running after one event: %d\n", running ? 1 : 0);
            CloseDisplay();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "running after one event: 0");
}

} // namespace
