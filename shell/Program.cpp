#include "shell/Program.h"

#include "dialog/ConfigDialog.h"
#include "dialog/Settings.h"
#include "effects/CrossFade.h"
#include "effects/Tiles.h"
#include "engine/Fatal.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"
#include "platform/GlApi.h"
#include "platform/Startup.h"
#include "shell/ClockTrace.h"
#include "shell/Resources.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

FrameObserver* frameObserver = nullptr;

namespace {

SoundStream* soundStream = nullptr;

[[noreturn]] void SoundFatal(const char* detail = nullptr) {
    ReportFatal("FMOD", SoundErrorText(SoundGetError()), detail);
}

// The library's text does not say which file; the line after it does.
[[noreturn]] void MusicFileFatal() {
    const int32_t code = SoundGetError();
    const char* cause = code == SoundErrorFileNotFound ? "no such file"
                        : code == SoundErrorFormat     ? "not an MP3 stream that can be played"
                        : code == SoundErrorFile       ? "cannot be read"
                                                       : nullptr;
    const std::string detail = cause ? MusicPath() + ": " + cause : std::string();
    SoundFatal(cause ? detail.c_str() : nullptr);
}

// Waits until the next frame is due. Sleeps until about 1 ms before that, so no core is held
// for the whole presentation, then polls the position. A stream that has ended, or whose
// position has stood still for `stallLimitMs`, will not get there: the presentation then ends
// after this frame.
void WaitForNextFrame(SoundClock& music, int32_t t, double stallLimitMs) {
    const int32_t last = music.Position();
    // Never longer than one frame's pacing: a failed read gives -1.
    const int32_t ahead = std::min(t + framePacing - last, framePacing);
    if (ahead > 1)
        music.Sleep(ahead - 1);
    if (!AwaitFrameAfter(music, t, last, stallLimitMs)) {
        // The music is longer than the show: ending or standing still before the show's end
        // means a cut-off or damaged file (or a device that stopped), not a finished show.
        if (t < presentationEnd) {
            const std::string detail = MusicPath() + ": the music stopped at " + std::to_string(t) +
                                       " ms, before the end at " + std::to_string(presentationEnd) +
                                       " ms";
            ReportFatal("Ostrel", "The music ended early", detail.c_str());
        }
        SendDestroy();
    }
}

// Tests read what reached the display from standard error.
void TraceSettings() {
    const char* trace = std::getenv("OSTREL_TRACE_SETTINGS");
    if (!trace || std::string(trace) != "1")
        return;
    std::fprintf(stderr, "settings: %d x %d, %d bits, fullscreen %d, music %d\n", screenWidth,
                 screenHeight, colorDepth, fullscreen ? 1 : 0, musicEnabled ? 1 : 0);
    std::fflush(stderr);
}

// The settings are the globals the display, the loading and the sound read.
void ApplySettings(const PlaySettings& settings) {
    screenWidth = settings.width;
    screenHeight = settings.height;
    colorDepth = settings.depth;
    fullscreen = settings.fullscreen;
    musicEnabled = settings.music;
}

PlaySettings CurrentSettings() {
    return {screenWidth, screenHeight, colorDepth, fullscreen, musicEnabled};
}

} // namespace

std::string MusicPath() {
    return DataPath("velmorath.mp3");
}

PlaySettings AskSettings() {
    SetDefaultSettings();
    if (ShowConfigDialog() == -1)
        ReportFatal("Startup Dialog", "Can`t create startup dialog");
    return CurrentSettings();
}

PlaySettings CaptureSettings(int32_t width, int32_t height) {
    SetDefaultSettings();
    PlaySettings settings = CurrentSettings();
    settings.width = width;
    settings.height = height;
    settings.fullscreen = false;
    settings.music = false;
    return settings;
}

int32_t RunOneFrame(SoundClock& music) {
    PumpOneMessage();
    const int32_t t = ReadFrameClock(music);
    RunFrameAt(t, true);
    return t;
}

void RunFrameAt(int32_t t, bool present) {
    demoTime = t;
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawPhase(t);
    if (frameObserver)
        frameObserver->FrameDrawn(t);
    if (present && !SwapDisplayBuffers())
        ReportFatal("mvxSwapBuffers", "Could not swap buffers!");
    AdvancePhase(t);
    if (t >= presentationEnd)
        SendDestroy();
    if (frameObserver)
        frameObserver->FrameDone(t);
}

void BindPlatform() {
    std::string error;
    if (!StartPlatform(error))
        ReportFatal("Platform", error.c_str());
}

void StartSound() {
    SoundSetOutput(musicEnabled ? SoundOutputDevice : SoundOutputNone);
    SoundSetDriver(0);
    if (!SoundInit(soundMixRate, 16, 0))
        SoundFatal(SoundOutputProblem());
    SoundStreamSetBufferSize(800);
    soundStream = SoundStreamOpenFile(MusicPath().c_str(), 43, 0);
    if (!soundStream)
        MusicFileFatal();
    if (SoundStreamPlay(-1, soundStream) < 0)
        SoundFatal();
}

void PrepareFirstFrame() {
    beatInterval = 1000;
    beatNext = 1000;
    sceneStage = 0;
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    InitCrossFade();
    InitTiles();
}

void RunFrameLoop(SoundClock& music, double stallLimitMs) {
    do {
        const int32_t t = RunOneFrame(music);
        WaitForNextFrame(music, t, stallLimitMs);
    } while (running);
}

void PacedFrames::RunFrames(SoundClock& music) {
    RunFrameLoop(music);
}

StreamClock& StartPresentation(const PlaySettings& settings) {
    static StreamClock music;
    ApplySettings(settings);
    TraceSettings();
    OpenDisplay("Ostrel", screenWidth, screenHeight, colorDepth, fullscreen);
    LoadResources();
    BuildTimeline();
    gl.glClearColor(0, 0, 0, 1);
    StartSound();
    PrepareFirstFrame();
    music.stream = soundStream;
    return music;
}

void EndPresentation() {
    SoundStreamClose(soundStream);
    soundStream = nullptr;
    SoundClose();
    ReleaseResources();
    CloseDisplay();
    StopPlatform();
}

int RunPresentation() {
    BindPlatform();
    PacedFrames frames;
    Present(AskSettings(), frames);
    return 0;
}
