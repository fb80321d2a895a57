#include "shell/ProgramWeb.h"

#include "engine/DisplayWeb.h"
#include "engine/mvx_WinAPI.h"
#include "platform/Sound.h"
#include "shell/Program.h"

#include <emscripten.h>

namespace {

constexpr double stallLimitMs = 2000;

void AwaitNextFrame(int32_t t) {
    int32_t last = SoundStreamGetTime(soundStream);
    double lastMove = emscripten_get_now();
    while (!NextFrameDue(t, last)) {
        if (SoundStreamEnded(soundStream)) {
            SendDestroy();
            return;
        }
        AwaitAnimationFrame();
        const int32_t now = SoundStreamGetTime(soundStream);
        if (now != last) {
            last = now;
            lastMove = emscripten_get_now();
        } else if (emscripten_get_now() - lastMove > stallLimitMs) {
            SendDestroy();
            return;
        }
    }
}

} // namespace

void RunWebFrameLoop() {
    do {
        const int32_t t = RunOneFrame();
        AwaitNextFrame(t);
    } while (running);
}
