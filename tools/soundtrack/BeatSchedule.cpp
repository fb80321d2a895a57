#include "BeatSchedule.h"

#include "effects/Gem.h"
#include "effects/GlowBall.h"
#include "effects/RenderState.h"
#include "effects/Tiles.h"
#include "effects/Tube.h"
#include "effects/Urchin.h"
#include "engine/ImageTexture.h"
#include "nullgl/NullGl.h"
#include "platform/Sound.h"
#include "shell/Program.h"
#include "soundtrack/ScriptedPlay.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <iterator>
#include <utility>

namespace {

double Seconds(int32_t ms) {
    return ms / 1000.0;
}

// A position that reaches the next frame's start as soon as a frame is done: frames start
// exactly one pacing step apart.
struct FrameClock : SoundClock {
    int32_t now = 0;
    int32_t Position() override { return now; }
};

// A scene clock: the update that re-times `next` carries out an event, which shows `delay`
// frames later (the ball moves to its new path on the update after its jump).
struct SceneClock {
    EffectProc update;
    const int32_t* next;
    int delay;
    std::vector<double> BeatClocks::*events;
};

const SceneClock sceneClocks[] = {
    {GemSceneUpdate, &beatNext, 1, &BeatClocks::gemPulses},
    {BallSceneUpdate, &beatNext, 2, &BeatClocks::ballJumps},
    {UrchinUpdate, &beatNext, 1, &BeatClocks::urchinJumps},
    {UrchinUpdate, &beatNext2, 1, &BeatClocks::urchinSteps},
    {TubeUpdate, &beatNext2, 1, &BeatClocks::tubeSteps},
};

// The flash is the only drawing that binds this picture; every other slot stays empty and
// binds name 0.
constexpr uint32_t flashTexture = 1;
bool flashBound = false;
void WatchBind(GLenum, GLuint texture) {
    flashBound = flashBound || texture == flashTexture;
}

struct BeatRecorder : FrameObserver {
    FrameClock* clock;
    BeatClocks clocks;
    int32_t lastFrame = -1;
    bool flashShown = false;
    int32_t before[std::size(sceneClocks)] = {};
    std::vector<std::pair<int, std::vector<double>*>> pending; // frames to go, where to note

    void FrameDrawn(int32_t t) override {
        for (auto& [frames, events] : pending)
            if (--frames == 0)
                events->push_back(Seconds(t));
        std::erase_if(pending, [](const auto& p) { return p.first == 0; });
        // Flashes the schedule's flash layer draws are not the built-in beat's.
        if (flashBound && !flashShown && LayerEntry(layer6, t) == EmptyEffect)
            clocks.openingFlashes.push_back(Seconds(t));
        flashShown = flashBound;
        flashBound = false;
        const bool burst = LayerEntry(layer2, t) == BurstTiles;
        if (burst && (lastFrame < 0 || LayerEntry(layer2, lastFrame) != BurstTiles))
            clocks.tileBursts.push_back(Seconds(t));
        for (std::size_t i = 0; i < std::size(sceneClocks); ++i)
            before[i] = *sceneClocks[i].next;
    }

    void FrameDone(int32_t t) override {
        const EffectProc update = LayerEntry(layer8, t);
        for (std::size_t i = 0; i < std::size(sceneClocks); ++i) {
            const SceneClock& c = sceneClocks[i];
            if (update == c.update && *c.next != before[i])
                pending.push_back({c.delay, &(clocks.*c.events)});
        }
        lastFrame = t;
        clock->now = t + framePacing;
    }
};

} // namespace

BeatClocks SimulateBeatClocks() {
    NullGl nullGl;
    gl.glBindTexture = WatchBind;
    // What the loading makes, but for the pictures: only the flash's has a record.
    texDirt2 = new ImageTexture;
    texDirt2->glName = flashTexture;
    SetupRenderState(800, 600);
    BuildCircleTables();
    BuildRingTables();
    FrameClock clock;
    BeatRecorder recorder;
    recorder.clock = &clock;
    PlayScripted(clock, recorder);
    ReleaseSlot(texDirt2);
    return recorder.clocks;
}
