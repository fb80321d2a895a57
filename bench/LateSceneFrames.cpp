#include "LateSceneFrames.h"

#include "effects/RenderState.h"
#include "effects/SceneState.h"
#include "effects/Tube.h"
#include "effects/Urchin.h"
#include "timeline/Timeline.h"

void PlayUrchinFrames(benchmark::State& state) {
    BuildCircleTables();
    sceneStage = 51;
    demoTime = 219400;
    UrchinSceneStart();
    for (auto _ : state) {
        DrawUrchin();
        UrchinUpdate();
        demoTime += 15;
    }
}

void PlayTubeFrames(benchmark::State& state) {
    BuildCircleTables();
    BuildRingTables();
    sceneStage = 61;
    demoTime = 252300;
    TubeSceneStart();
    for (auto _ : state) {
        DrawTube();
        TubeUpdate();
        demoTime += 15;
    }
}
