// Windows' audio engine (WASAPI, shared mode) on the default output: a thread of ours fills the
// engine's buffer from the decoder whenever the engine signals room. What is heard is the
// engine's own clock of what the device has played (IAudioClock), never what was handed over.
// The engine converts our 16-bit stereo at the mix rate to the device's format itself.
// Some engines (Wine's, on its PulseAudio driver) move the clock a whole period at a time, on a
// timer whose phase against Start is arbitrary, each step counting its period as played at once:
// read as it is, such a clock runs up to a period ahead, and jumps. Between steps the position is
// carried on at the mix rate from when the step was seen, and what a step counts beyond the time
// since Start is taken off: nothing can have been heard before the engine started.
#include "platform/Sound.h"
#include "platform/SoundDecodeAhead.h"
#include "platform/SoundDevice.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr REFERENCE_TIME bufferDuration = 2000000; // 200 ms, in 100 ns units
constexpr DWORD wakeLimitMs = 100;                 // checks for a stop even without the event

int32_t mixRate = soundMixRate;
bool comStarted = false; // ours to end
IAudioClient* client = nullptr;
IAudioRenderClient* render = nullptr;
IAudioClock* engineClock = nullptr;
UINT64 clockFrequency = 1;
UINT32 bufferFrames = 0;
int64_t periodFrames = 0; // the engine's period: the most a step of its clock may be carried on
HANDLE roomEvent = nullptr;

// The render thread's while it runs; the main thread's before it starts and after it stops.
SoundDecodeAhead* source = nullptr;
std::thread renderThread;
std::atomic<bool> stopRendering{false};
std::atomic<bool> failed{false};
std::atomic<int64_t> framesWritten{0};
std::atomic<bool> finished{false};

// The clock's last step as the render thread saw it, woken by the event that follows each step.
std::mutex stepLock;
int64_t startNs = 0;     // when the engine was started
int64_t stepFrames = 0;  // the position the last step moved to
int64_t stepNs = 0;      // when it was seen
int64_t aheadFrames = 0; // what the first steps counted beyond the time since Start
constexpr int64_t firstStepsNs = 1000000000;

// The engine's position in frames; -1 if it cannot be read.
int64_t PositionFrames() {
    UINT64 position = 0;
    if (FAILED(engineClock->GetPosition(&position, nullptr)))
        return -1;
    const auto rate = UINT64(mixRate);
    return int64_t(position / clockFrequency * rate +
                   position % clockFrequency * rate / clockFrequency);
}

// Called when the event wakes the render thread: notes a step of the clock.
void NoteStep() {
    const int64_t frames = PositionFrames();
    const int64_t now = MonotonicNs();
    std::lock_guard<std::mutex> hold(stepLock);
    if (frames < 0 || frames == stepFrames)
        return;
    stepFrames = frames;
    stepNs = now;
    if (now - startNs < firstStepsNs) {
        const int64_t ahead = frames - SoundFramesIn(now - startNs, mixRate);
        aheadFrames = std::clamp<int64_t>(ahead, aheadFrames, periodFrames);
    }
}

template <typename T> void Release(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

// Hands the engine what the decoder has, up to the room in its buffer; no silence in between:
// the engine's clock counts every frame it is given.
void FillEngine() {
    UINT32 padding = 0;
    if (FAILED(client->GetCurrentPadding(&padding))) {
        failed = true;
        return;
    }
    const UINT32 room = bufferFrames - padding;
    if (room == 0 || finished)
        return;
    BYTE* data = nullptr;
    if (FAILED(render->GetBuffer(room, &data))) {
        failed = true;
        return;
    }
    bool done = false;
    const int64_t got = SoundDecodeAheadRead(source, data, room, done);
    render->ReleaseBuffer(UINT32(got), 0);
    framesWritten += got;
    finished = done;
}

void RenderLoop() {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    while (!stopRendering && !failed) {
        const bool signalled = WaitForSingleObject(roomEvent, wakeLimitMs) == WAIT_OBJECT_0;
        if (stopRendering)
            break;
        if (signalled)
            NoteStep();
        FillEngine();
    }
    if (com)
        CoUninitialize();
}

void StopThread() {
    if (!renderThread.joinable())
        return;
    stopRendering = true;
    SetEvent(roomEvent);
    renderThread.join();
}

void WasapiClose() {
    StopThread();
    if (client)
        client->Stop();
    Release(engineClock);
    Release(render);
    Release(client);
    if (roomEvent)
        CloseHandle(roomEvent);
    roomEvent = nullptr;
    if (comStarted)
        CoUninitialize();
    comStarted = false;
}

bool ReadPeriod() {
    REFERENCE_TIME period = 0;
    if (FAILED(client->GetDevicePeriod(&period, nullptr)) || period <= 0)
        return false;
    periodFrames = int64_t(period) * mixRate / 10000000;
    return true;
}

// The engine takes our format in shared mode only with its own conversion (Windows 7 and
// later); where it cannot, SDL's output plays instead.
bool InitializeClient() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = DWORD(mixRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = soundBytesPerFrame;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                        AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    return SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, bufferDuration, 0, &format,
                                        nullptr)) &&
           SUCCEEDED(client->GetBufferSize(&bufferFrames)) &&
           SUCCEEDED(client->GetService(__uuidof(IAudioRenderClient),
                                        reinterpret_cast<void**>(&render))) &&
           SUCCEEDED(
               client->GetService(__uuidof(IAudioClock), reinterpret_cast<void**>(&engineClock))) &&
           SUCCEEDED(engineClock->GetFrequency(&clockFrequency)) && clockFrequency > 0 &&
           SUCCEEDED(client->SetEventHandle(roomEvent)) && ReadPeriod();
}

bool ActivateDefaultOutput() {
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    const bool activated =
        SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                   __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&enumerator))) &&
        SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
        SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                   reinterpret_cast<void**>(&client)));
    Release(device);
    Release(enumerator);
    return activated;
}

// COM may already be started on this thread in another mode (SDL's window starts it single-
// threaded): the engine's objects serve any thread either way.
bool WasapiOpen(int32_t, int32_t newMixRate) {
    mixRate = newMixRate;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    comStarted = SUCCEEDED(com);
    roomEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const bool ready = roomEvent && ActivateDefaultOutput() && InitializeClient();
    if (!ready)
        WasapiClose();
    return ready;
}

// The buffer is filled before the engine starts, so playback begins with the track's first frame.
bool WasapiPlay(SoundDecodeAhead* decoder) {
    source = decoder;
    framesWritten = 0;
    finished = false;
    failed = false;
    stopRendering = false;
    FillEngine();
    {
        std::lock_guard<std::mutex> hold(stepLock);
        startNs = stepNs = MonotonicNs();
        stepFrames = aheadFrames = 0;
    }
    if (failed || FAILED(client->Start()))
        return false;
    renderThread = std::thread(RenderLoop);
    return true;
}

// Reset also sets the engine's clock back to 0 for the next track.
void WasapiStop() {
    StopThread();
    client->Stop();
    client->Reset();
    source = nullptr;
}

// The clock's units need not be frames: the last frame counts as heard once the position is
// within one unit's rounding of it.
int64_t WasapiHeardFrames(bool& ended) {
    ended = false;
    const int64_t position = failed ? -1 : PositionFrames();
    if (position < 0)
        return -1;
    const int64_t written = framesWritten;
    const auto rounding = int64_t(mixRate / clockFrequency + 1);
    if (finished && written - position <= rounding) {
        ended = true;
        return written;
    }
    int64_t heard = position;
    {
        std::lock_guard<std::mutex> hold(stepLock);
        // A position the render thread has not seen yet is the newest there is.
        if (position == stepFrames)
            heard += std::min(periodFrames, SoundFramesIn(MonotonicNs() - stepNs, mixRate));
        heard -= aheadFrames;
    }
    return std::clamp<int64_t>(heard, 0, written);
}

} // namespace

const SoundDevice soundWasapi = {"WASAPI",   "wasapi",   WasapiOpen,       WasapiClose,
                                 WasapiPlay, WasapiStop, WasapiHeardFrames};
