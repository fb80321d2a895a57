#include "shell/Program.h"

#include "dialog/ConfigDialog.h"
#include "dialog/Settings.h"
#include "effects/CrossFade.h"
#include "effects/Tiles.h"
#include "engine/Fatal.h"
#include "engine/mvx_WinAPI.h"
#include "platform/DataPath.h"
#include "platform/GlApi.h"
#include "platform/Sound.h"
#include "platform/Startup.h"
#include "shell/FramePacing.h"
#include "shell/ClockTrace.h"
#include "shell/Resources.h"
#include "timeline/Schedule.h"
#include "timeline/Timeline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

SoundStream* soundStream = nullptr;
int32_t soundChannel = 0;
FrameObserver* frameObserver = nullptr;

namespace {

const char* const soundErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device",
    "The output device is already in use and cannot be reused",
    "Playing the sound failed",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware",
    "Error creating hardware sound buffer",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory or resources",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output",
    "Failed to allocate a new channel",
    "Recording is not supported on this machine",
    "Required Mediaplayer codec is not installed",
};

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
// position has stood still for `stallLimit`, will not get there: the presentation then ends
// after this frame.
void WaitForNextFrame(int32_t t, std::chrono::milliseconds stallLimit) {
    const int32_t last = SoundStreamGetTime(soundStream);
    // Never longer than one frame's pacing: a failed read gives -1.
    const int32_t ahead = std::min(t + framePacing - last, framePacing);
    if (ahead > 1)
        SoundSleep(ahead - 1);
    if (!AwaitFrameAfter(t, last, static_cast<double>(stallLimit.count())))
        SendDestroy();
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

} // namespace

const char* SoundErrorText(int32_t code) {
    const auto count = static_cast<int32_t>(sizeof soundErrorTexts / sizeof soundErrorTexts[0]);
    if (code < 0 || code >= count)
        return "Unknown error";
    return soundErrorTexts[code];
}

std::string MusicPath() {
    return DataPath("velmorath.mp3");
}

int32_t RunOneFrame() {
    PumpOneMessage();
    const int32_t t = ReadFrameClock([] { return SoundStreamGetTime(soundStream); });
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
    if (!SoundInit(44100, 16, 0))
        SoundFatal();
    SoundStreamSetBufferSize(800);
    soundStream = SoundStreamOpenFile(MusicPath().c_str(), 43, 0);
    if (!soundStream)
        MusicFileFatal();
    soundChannel = SoundStreamPlay(-1, soundStream);
    if (soundChannel < 0)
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

void RunFrameLoop(std::chrono::milliseconds stallLimit) {
    do {
        const int32_t t = RunOneFrame();
        WaitForNextFrame(t, stallLimit);
    } while (running);
}

void Shutdown() {
    SoundStreamClose(soundStream);
    soundStream = nullptr;
    SoundClose();
    ReleaseResources();
    CloseDisplay();
    StopPlatform();
}

void StartUpAfterDialog() {
    TraceSettings();
    OpenDisplay("Ostrel", screenWidth, screenHeight, colorDepth, fullscreen);
    LoadResources();
    BuildTimeline();
    gl.glClearColor(0, 0, 0, 1);
    StartSound();
    PrepareFirstFrame();
}

int RunPresentation() {
    BindPlatform();
    SetDefaultSettings();
    if (ShowConfigDialog() == -1)
        ReportFatal("Startup Dialog", "Can`t create startup dialog");
    StartUpAfterDialog();
    RunFrameLoop();
    Shutdown();
    return 0;
}
