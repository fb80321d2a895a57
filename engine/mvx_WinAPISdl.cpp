#include "engine/mvx_WinAPI.h"

#include "engine/DisplayModes.h"
#include "engine/Fatal.h"
#include "platform/GlApi.h"
#include "platform/ScaledFrame.h"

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

// Set when the display offers no mode of the chosen size: the desktop's mode stays and the
// frame, drawn offscreen at the chosen size, is scaled to the screen.
bool displayScaled = false;

struct DisplayModeList {
    std::vector<SDL_DisplayMode> sdlModes;
    std::vector<DisplayModeRecord> modes;
};

// The display's modes in its own order.
DisplayModeList ListDisplayModes() {
    DisplayModeList list;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        list.sdlModes.push_back(mode);
        list.modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    return list;
}

SDL_DisplayMode DesktopMode() {
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    return desktop;
}

void* LookupGl(const char* name) {
    return SDL_GL_GetProcAddress(name);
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

const Uint32 fullscreenFlags =
    SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;

void CreateModeSwitchingWindow(const char* title, const SDL_DisplayMode& mode) {
    mainWindow = SDL_CreateWindow(title, 0, 0, displayWidth, displayHeight,
                                  fullscreenFlags | SDL_WINDOW_FULLSCREEN);
    if (mainWindow)
        SDL_SetWindowDisplayMode(mainWindow, &mode);
}

void CreateFullscreenWindow(const char* title) {
    const DisplayModeList list = ListDisplayModes();
    const SDL_DisplayMode desktop = DesktopMode();
    const int32_t index = ChooseModeIndex(list.modes, displayWidth, displayHeight, displayColorBits,
                                          static_cast<int32_t>(SDL_BITSPERPIXEL(desktop.format)));
    if (index >= 0) {
        CreateModeSwitchingWindow(title, list.sdlModes[static_cast<size_t>(index)]);
    } else if (!SizeOffered(list.modes, displayWidth, displayHeight)) {
        // The screen's size even before (or without) a window manager's full-screen state.
        displayScaled = true;
        mainWindow = SDL_CreateWindow(title, 0, 0, desktop.w, desktop.h,
                                      fullscreenFlags | SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        ReportFatal(moduleCaption, "Could not set right Resolution");
    }
    if (!mainWindow)
        return;
    SDL_ShowWindow(mainWindow);
    SDL_ShowCursor(SDL_DISABLE);
}

// The effects draw into a framebuffer of the chosen size as they would on a screen of it.
void OpenOffscreenFrame() {
    int depthBits = 16;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    if (!BindGlFramebuffers(LookupGl) || !OpenScaledFrame(displayWidth, displayHeight, depthBits))
        ReportFatal(moduleCaption, "Could not set right Resolution");
}

void CreateWindowed(const char* title) {
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP;
    mainWindow = SDL_CreateWindow(title, 1, 1, displayWidth, displayHeight, flags);
}

int SDLCALL KeepEndingEvents(void*, SDL_Event* event) {
    return EventEndsPresentation(*event) ? 1 : 0;
}

} // namespace

bool EventEndsPresentation(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        return event.key.keysym.sym == SDLK_ESCAPE;
    case SDL_QUIT:
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE;
    default:
        return false;
    }
}

void OpenDisplay(const char* title, int32_t width, int32_t height, int32_t colorBits,
                 bool fullscreen) {
    displayWidth = width;
    displayHeight = height;
    displayColorBits = colorBits;
    displayFullscreen = fullscreen;
    displayScaled = false;
    // A full-screen window stays when it loses the focus, as nothing may minimise it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The frame loop takes one event per frame: motion and other unused events must not queue
    // in front of Escape.
    SDL_SetEventFilter(KeepEndingEvents, nullptr);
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
    if (displayScaled)
        OpenOffscreenFrame();
    // Frames are presented at the display's refresh, never torn: adaptive sync where the driver
    // has it (a late frame is shown at once rather than a refresh later), else plain. A Wayland
    // compositor never tears, and a late frame committed at once would be a second one in the
    // same repaint: plain there. The loop sleeps until the next step is due where neither is had.
    const bool compositor = SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
    if (compositor || SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    SDL_DisableScreenSaver();
}

void TearDownDisplay() {
    if (glContext)
        CloseScaledFrame();
    displayScaled = false;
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
    SDL_SetEventFilter(nullptr, nullptr);
    running = false;
}

void CloseDisplay() {
    TearDownDisplay();
}

void PumpOneMessage() {
    SDL_Event event;
    if (SDL_PollEvent(&event) && EventEndsPresentation(event))
        SendDestroy();
}

void SendDestroy() {
    running = false;
}

bool SwapDisplayBuffers() {
    if (!mainWindow)
        return true;
    if (displayScaled) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(mainWindow, &width, &height);
        PresentScaledFrame(width, height);
    }
    SDL_GL_SwapWindow(mainWindow);
    return true;
}
