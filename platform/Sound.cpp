#include "platform/Sound.h"

// Placeholder until the sound module lands: a silent stream that never advances.
bool SoundSetOutput(int32_t) {
    return true;
}
bool SoundSetDriver(int32_t) {
    return true;
}
bool SoundInit(int32_t, int32_t, uint32_t) {
    return true;
}
bool SoundStreamSetBufferSize(int32_t) {
    return true;
}
SoundStream* SoundStreamOpenFile(const char*, uint32_t, int32_t) {
    return nullptr;
}
int32_t SoundStreamPlay(int32_t, SoundStream*) {
    return 0;
}
namespace {
SoundClock* installedClock = nullptr;
}
int32_t SoundStreamGetTime(SoundStream*) {
    return installedClock ? installedClock->Position() : 0;
}
bool SoundStreamEnded(SoundStream*) {
    return installedClock ? installedClock->Ended() : true;
}
bool SoundStreamClose(SoundStream*) {
    return true;
}
void SoundClose() {}
int32_t SoundGetError() {
    return 9;
}
void SetSoundClock(SoundClock* clock) {
    installedClock = clock;
}
