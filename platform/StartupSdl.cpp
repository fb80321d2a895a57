#include "platform/Startup.h"

#include "platform/GlApi.h"

#include <SDL.h>

namespace {

void* LookupGl(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// When no display server answers, SDL falls back to drivers that show nothing; the presentation
// would then play unseen. They are right only when asked for by name (the capture tool, tests).
bool WindowsCanShow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                   SDL_strcmp(driver, "evdev") == 0);
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && *asked);
}

} // namespace

bool StartPlatform(std::string& error) {
    // The window class name under X11.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "Morvix", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("Could not open the display: ") + SDL_GetError();
        return false;
    }
    if (!WindowsCanShow()) {
        error = std::string("Could not open the display: no display server answered, only SDL's ") +
                SDL_GetCurrentVideoDriver() + " driver (which shows nothing) started";
        SDL_Quit();
        return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        error = std::string("Could not load the OpenGL library: ") + SDL_GetError();
        return false;
    }
    std::string missing;
    if (!BindGlTable(LookupGl, missing)) {
        error = "Could not find " + missing;
        return false;
    }
    return true;
}

void StopPlatform() {
    UnbindGlTable();
    SDL_Quit();
}
