/*
 * Plays two scenes by repeating draw, optional present and update, with sceneStage and demoTime as
 * shared state. Tables and scene start come before the timed loop, and every call resets the
 * clock, so repeated runs begin at the same moment.
 */
#include "LateSceneFrames.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tube.h"
#include "effects/Urchin.h"
#include "timeline/Timeline.h"

void PlayUrchinFrames(benchmark::State& state, void (*present)()) {
    BuildCircleTables();
    sceneStage = 51;
    demoTime = 219400;
    UrchinSceneStart();
    for (auto _ : state) {
        DrawUrchin();
        if (present)
            present();
        UrchinUpdate();
        demoTime += 15;
    }
}

void PlayTubeFrames(benchmark::State& state, void (*present)()) {
    BuildCircleTables();
    BuildRingTables();
    sceneStage = 61;
    demoTime = 252300;
    TubeSceneStart();
    for (auto _ : state) {
        DrawTube();
        if (present)
            present();
        TubeUpdate();
        demoTime += 15;
    }
}
