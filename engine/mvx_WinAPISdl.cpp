#include "engine/mvx_WinAPI.h"

#include "engine/DisplayModes.h"
#include "engine/Fatal.h"

#include <SDL.h>
#include <cstring>
#include <vector>

int32_t displayWidth = 0, displayHeight = 0, displayColorBits = 0;
bool displayFullscreen = false;
bool running = false;
SDL_Window* mainWindow = nullptr;
void* glContext = nullptr;

namespace {

const char* const moduleCaption = "mvx_WinAPI";

// The display's modes in its own order; the search picks one of them.
SDL_DisplayMode FindDisplayMode(int32_t width, int32_t height, int32_t bits) {
    std::vector<SDL_DisplayMode> sdlModes;
    std::vector<DisplayModeRecord> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        sdlModes.push_back(mode);
        modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    const int32_t desktopBits = static_cast<int32_t>(SDL_BITSPERPIXEL(desktop.format));
    const int32_t index = ChooseModeIndex(modes, width, height, bits, desktopBits);
    if (index < 0)
        ReportFatal(moduleCaption, "Could not set right Resolution");
    return sdlModes[static_cast<size_t>(index)];
}

// The sizes are minimums: on a deeper display the driver gives a deeper colour buffer.
void SetGlAttributes(int32_t colorBits) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const bool low = colorBits == 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, low ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, low ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, low ? 5 : 8);
}

// SDL chooses the GL visual while it creates the window; a failure there is the pixel format's.
const char* WindowFailureText() {
    const char* error = SDL_GetError();
    if (std::strstr(error, "visual") || std::strstr(error, "pixel format") ||
        std::strstr(error, "EGLConfig") || std::strstr(error, "GL"))
        return "Pixel Format not Available";
    return "Window could not be created";
}

void CreateFullscreenWindow(const char* title) {
    const SDL_DisplayMode mode = FindDisplayMode(displayWidth, displayHeight, displayColorBits);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN |
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    mainWindow = SDL_CreateWindow(title, 0, 0, displayWidth, displayHeight, flags);
    if (!mainWindow)
        return;
    SDL_SetWindowDisplayMode(mainWindow, &mode);
    SDL_ShowWindow(mainWindow);
    SDL_ShowCursor(SDL_DISABLE);
}

void CreateWindowed(const char* title) {
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP;
    mainWindow = SDL_CreateWindow(title, 1, 1, displayWidth, displayHeight, flags);
}

void WindowProc(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE)
            SendDestroy();
        break;
    case SDL_QUIT:
        SendDestroy();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            SendDestroy();
        break;
    default:
        break;
    }
}

} // namespace

void OpenDisplay(const char* title, int32_t width, int32_t height, int32_t colorBits,
                 bool fullscreen) {
    displayWidth = width;
    displayHeight = height;
    displayColorBits = colorBits;
    displayFullscreen = fullscreen;
    // A full-screen window stays when it loses the focus, as nothing may minimise it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SetGlAttributes(colorBits);
    if (fullscreen)
        CreateFullscreenWindow(title);
    else
        CreateWindowed(title);
    if (!mainWindow)
        ReportFatal(moduleCaption, WindowFailureText());
    running = true;
    glContext = SDL_GL_CreateContext(mainWindow);
    if (!glContext)
        ReportFatal(moduleCaption, "Render Context could not be set");
    SDL_GL_MakeCurrent(mainWindow, glContext);
    // The frame loop paces itself on the music; no wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    SDL_DisableScreenSaver();
}

void TearDownDisplay() {
    if (mainWindow)
        SDL_GL_MakeCurrent(mainWindow, nullptr);
    if (glContext) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (displayFullscreen && mainWindow) {
        SDL_SetWindowFullscreen(mainWindow, 0);
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (mainWindow) {
        SDL_DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    running = false;
}

void CloseDisplay() {
    TearDownDisplay();
}

void PumpOneMessage() {
    SDL_Event event;
    if (SDL_PollEvent(&event))
        WindowProc(event);
}

void SendDestroy() {
    running = false;
}

bool SwapDisplayBuffers() {
    if (mainWindow)
        SDL_GL_SwapWindow(mainWindow);
    return true;
}
