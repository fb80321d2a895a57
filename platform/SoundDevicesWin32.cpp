// Windows: SDL's drivers.
#include "platform/SoundDevice.h"

const SoundDevice* const soundDevices[] = {&soundSdl};
const int32_t soundDeviceCount = sizeof soundDevices / sizeof soundDevices[0];
