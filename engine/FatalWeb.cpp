// Fatal reports in the browser: the page shows its box (ostrelShowReport) with the desktop's
// caption and text, the console gets them too, and the program ends with nothing left running.
#include "engine/Fatal.h"

#include "engine/mvx_WinAPI.h"
#include "platform/Sound.h"
#include "platform/Startup.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// clang-format off
EM_JS(void, OstrelShowReport, (const char* caption, const char* text, const char* detail), {
    ostrelShowReport(UTF8ToString(caption), UTF8ToString(text), UTF8ToString(detail));
});
// clang-format on

// The page's data files all come from one download: a detail about one of them names it too,
// as the desktop's names the file in its data folder.
std::string WebDetail(const char* detail) {
    if (!detail || !*detail)
        return "";
    const std::string text = detail;
    return text.rfind("data/", 0) == 0 ? "ostrel.data: " + text : text;
}

void ShowBox(const char* caption, const char* text, const char* detail = nullptr) {
    const std::string shown = WebDetail(detail);
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (!shown.empty())
        std::fprintf(stderr, "%s\n", shown.c_str());
    std::fflush(stderr);
    OstrelShowReport(caption, text, shown.c_str());
}

} // namespace

// The page outlives the program: the music must stop here, not with a process.
void EndProgram(int32_t code) {
    SoundClose();
    StopPlatform();
    std::exit(code);
}

void ShowMessageBox(const char* caption, const char* text) {
    ShowBox(caption, text);
}

void ReportFatal(const char* caption, const char* text, const char* detail) {
    TearDownDisplay();
    ShowBox(caption, text, detail);
    EndProgram(1);
}

// The canvas stays as it is, with the box over it.
void RunTimeError(int32_t number, const void* address, const char* detail) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %d at 0x%08llX", number,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    ShowBox("Error", text, detail);
    EndProgram(number);
}
