#include "platform/Startup.h"

#include "platform/GlApi.h"

#include <SDL.h>

namespace {

void* LookupGl(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

} // namespace

bool StartPlatform(std::string& error) {
    // The window class name under X11.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "Morvix", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("Could not open the display: ") + SDL_GetError();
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
