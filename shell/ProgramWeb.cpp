#include "shell/ProgramWeb.h"

#include "engine/DisplayWeb.h"
#include "engine/mvx_WinAPI.h"
#include "platform/Sound.h"
#include "shell/FramePacing.h"
#include "shell/Program.h"

namespace {

constexpr double stallLimitMs = 2000;

} // namespace

void RunWebFrameLoop() {
    do {
        const int32_t t = RunOneFrame();
        if (!AwaitFrameAfter(t, SoundStreamGetTime(soundStream), stallLimitMs, AwaitAnimationFrame))
            SendDestroy();
    } while (running);
}
