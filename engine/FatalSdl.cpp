#include "engine/Fatal.h"

#include "engine/mvx_WinAPI.h"
#include "platform/Startup.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace {

bool QuietBoxes() {
    // On with 1, like the other OSTREL_ switches; 0 or anything else shows the boxes.
    const char* quiet = SDL_getenv("OSTREL_QUIET_BOXES");
    return quiet && SDL_strcmp(quiet, "1") == 0;
}

// The box keeps the system's own words; the line after it on standard error says which file.
void ShowBox(const char* caption, const char* text, SDL_Window* owner,
             const char* detail = nullptr) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (detail)
        std::fprintf(stderr, "%s\n", detail);
    std::fflush(stderr);
    if (!QuietBoxes())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, owner);
}

} // namespace

void EndProgram(int32_t code) {
    StopPlatform();
    std::exit(code);
}

void ShowMessageBox(const char* caption, const char* text) {
    ShowBox(caption, text, nullptr);
}

void ReportFatal(const char* caption, const char* text, const char* detail) {
    TearDownDisplay();
    ShowBox(caption, text, nullptr, detail);
    EndProgram(1);
}

void RunTimeError(int32_t number, const void* address, const char* detail) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %d at 0x%08llX", number,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    // The window stays as it is, but must not cover the box: the box is owned by it and the
    // window gives up staying on top. The display mode comes back when SDL shuts down.
    if (mainWindow)
        SDL_SetWindowAlwaysOnTop(mainWindow, SDL_FALSE);
    ShowBox("Error", text, mainWindow, detail);
    EndProgram(number);
}
