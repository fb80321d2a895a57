#include "platform/Startup.h"

#include "platform/GlApi.h"

namespace {

// The WebGL backend needs no look-up: its entry points are linked in.
void* NoLookup(const char*) {
    return nullptr;
}

} // namespace

// Nothing GL happens here: the canvas and its context come with the display.
bool StartPlatform(std::string& error) {
    std::string missing;
    if (!BindGlTable(NoLookup, missing)) {
        error = "Could not find " + missing;
        return false;
    }
    return true;
}

void StopPlatform() {
    UnbindGlTable();
}
