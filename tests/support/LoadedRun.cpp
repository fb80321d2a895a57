/*
 * Brings the program to the point just before its first frame. The random numbers are reset before
 * the timeline is built because BuildTimeline draws from them.
 */
#include "support/LoadedRun.h"

#include "engine/Random.h"
#include "engine/mvx_WinAPI.h"
#include "shell/Program.h"
#include "shell/Resources.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

void StartLoadedRun() {
    ResetRandom();
    displayWidth = 800;
    displayHeight = 600;
    LoadResources();
    ClearTimeline();
    BuildTimeline();
    PrepareFirstFrame();
    running = true;
}
