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
#include "platform/MonotonicClock.h"
#include "shell/ClockTrace.h"
#include "shell/DimFlashes.h"
#include "shell/FrameSteps.h"
#include "shell/Resources.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Sleeps until the next step is due to be seen. With vertical sync the swap has already waited
// for the display, so this is short or nothing; without it (a virtual display) this paces the
// loop. Never polls: a step not yet due is at least 1 ms away.
void AwaitNextStep(SoundClock& music, const FrameSteps& steps, int32_t lead) {
    const int32_t heard = music.Position();
    // A failed read gives -1: try again a step later.
    const int32_t wait =
        heard < 0 ? framePacing : std::min(UntilNextStep(steps, SeenAt(heard, lead)), framePacing);
    if (wait > 0)
        music.Sleep(wait);
}

// The music is longer than the show: ending or standing still before the show's end means a
// cut-off or damaged file (or a device that stopped), not a finished show.
[[noreturn]] void MusicEndedEarly(int32_t heard) {
    const std::string detail = MusicPath() + ": the music stopped at " + std::to_string(heard) +
                               " ms, before the end at " + std::to_string(presentationEnd) + " ms";
    ReportFatal("Ostrel", "The music ended early", detail.c_str());
}

// OSTREL_START_MS: tests that check only a later part of the show start the music there; the
// first frame then runs every step before it, muted.
int32_t StartMs() {
    const char* text = std::getenv("OSTREL_START_MS");
    int32_t ms = 0;
    if (text && !ReadStartMs(text, ms)) {
        const std::string report = "OSTREL_START_MS=" + std::string(text) +
                                   ": not a whole number of ms from 0 to " +
                                   std::to_string(presentationEnd - 1);
        ReportFatal("Ostrel", report.c_str());
    }
    return ms;
}

// Tests read what reached the display from standard error.
void TraceSettings() {
    const char* trace = std::getenv("OSTREL_TRACE_SETTINGS");
    if (!trace || std::string(trace) != "1")
        return;
    std::fprintf(stderr, "settings: %d x %d, %d bits, fullscreen %d, music %d\n", screenWidth,
                 screenHeight, colorDepth, fullscreen ? 1 : 0, musicEnabled ? 1 : 0);
    std::fprintf(stderr, "dim flashes: %d\n", dimFlashes ? 1 : 0);
    std::fflush(stderr);
}

// The settings are the globals the display, the loading and the sound read.
void ApplySettings(const PlaySettings& settings) {
    screenWidth = settings.width;
    screenHeight = settings.height;
    colorDepth = settings.depth;
    fullscreen = settings.fullscreen;
    musicEnabled = settings.music;
    dimFlashes = settings.dimFlashes;
}

PlaySettings CurrentSettings() {
    return {screenWidth, screenHeight, colorDepth, fullscreen, musicEnabled, dimFlashes};
}

} // namespace

bool ReadPlainMs(const char* text, int32_t last, int32_t& ms) {
    const size_t length = std::strlen(text);
    if (length == 0 || std::strspn(text, "0123456789") != length)
        return false;
    // Past the leading zeros, more than nine digits is past any time of the show (and would
    // overflow).
    const char* digits = text + std::strspn(text, "0");
    if (std::strlen(digits) > 9)
        return false;
    const long value = std::strtol(digits, nullptr, 10);
    if (value > last)
        return false;
    ms = int32_t(value);
    return true;
}

bool ReadStartMs(const char* text, int32_t& ms) {
    return ReadPlainMs(text, presentationEnd - 1, ms);
}

std::string MusicPath() {
    return DataPath("velmorath.mp3");
}

PlaySettings AskSettings() {
    SetDefaultSettings();
    if (ShowConfigDialog() == -1)
        ReportFatal("Startup Dialog", "Can`t create startup dialog");
    return CurrentSettings();
}

PlaySettings CaptureSettings(int32_t width, int32_t height, bool dim) {
    SetDefaultSettings();
    PlaySettings settings = CurrentSettings();
    settings.width = width;
    settings.height = height;
    settings.fullscreen = false;
    settings.music = false;
    settings.dimFlashes = dim;
    return settings;
}

void RunFrameAt(int32_t t, bool present) {
    demoTime = t;
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawPhase(t);
    if (dimFlashes)
        DimFrame(t);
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
    const int32_t startMs = StartMs();
    if (startMs != 0 && !SoundStreamSetTime(soundStream, startMs))
        SoundFatal();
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
    FrameSteps steps;
    ShowLead lead;
    StallWatch watch = WatchForStall(music.Position(), MonotonicMs());
    while (running) {
        const int32_t heard = ReadFrameClock(music);
        if (!PositionMoves(watch, heard, MonotonicMs(), stallLimitMs))
            MusicEndedEarly(watch.lastPosition);
        const int32_t seen = SeenAt(heard, lead.ms);
        const int64_t drawnBefore = steps.drawn;
        const int64_t ran = RunDueSteps(steps, seen);
        // Escape and the close box still end a show whose position stands still.
        if (ran == 0)
            PumpOneMessage();
        if (steps.drawn != drawnBefore) {
            const int32_t shown = music.Position();
            MeasureLead(lead, heard, shown);
            TraceFrame(steps.lastDrawn, ran, seen, shown);
        }
        // Every step up to the position has run; a show still running has not reached its end.
        if (music.Ended() && running)
            MusicEndedEarly(heard);
        if (running)
            AwaitNextStep(music, steps, lead.ms);
    }
}

void PacedFrames::RunFrames(SoundClock& music) {
    RunFrameLoop(music);
}

StreamClock& StartPresentation(const PlaySettings& settings) {
    static StreamClock music;
    ApplySettings(settings);
    TraceSettings();
    OpenDisplay("Ostrel", screenWidth, screenHeight, colorDepth, fullscreen);
    if (dimFlashes)
        StartDimming();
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
    StopDimming();
    CloseDisplay();
    StopPlatform();
}

int RunPresentation() {
    BindPlatform();
    PacedFrames frames;
    Present(AskSettings(), frames);
    return 0;
}
