/*
 * Builds the scene objects and timeline, runs the frame loop with the observer attached for just
 * that run, then releases and clears both again.
 */
#include "ScriptedPlay.h"

#include "engine/Random.h"
#include "engine/mvx_WinAPI.h"
#include "shell/Resources.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

void PlayScripted(SoundClock& clock, FrameObserver& observer) {
    CreateSceneObjects();
    ResetRandom();
    ClearTimeline();
    BuildTimeline();
    PrepareFirstFrame();
    frameObserver = &observer;
    running = true;
    RunFrameLoop(clock);
    frameObserver = nullptr;
    ReleaseSceneObjects();
    ClearTimeline();
}
