// Linux: the sound server when one answers (PipeWire answers for it too), else SDL's drivers.
#include "platform/SoundDevice.h"

const SoundDevice* const soundDevices[] = {&soundPulse, &soundSdl};
const int32_t soundDeviceCount = sizeof soundDevices / sizeof soundDevices[0];
