// Windows: the audio engine, else SDL's drivers (where the engine cannot take our format).
#include "platform/SoundDevice.h"

const SoundDevice* const soundDevices[] = {&soundWasapi, &soundSdl};
const int32_t soundDeviceCount = sizeof soundDevices / sizeof soundDevices[0];
