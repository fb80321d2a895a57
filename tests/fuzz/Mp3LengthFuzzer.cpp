// Any bytes as an MP3 file: the length reader never reads outside them, and a length it gives is
// one the bytes can hold.
#include "fuzz/FuzzTargets.h"
#include "platform/Mp3Length.h"

#include <algorithm>

int FuzzMp3Length(const uint8_t* data, size_t size) {
    Mp3Length length;
    if (!Mp3LengthRead(data, size, length))
        return 0;
    static const int32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (std::find(std::begin(kRates), std::end(kRates), length.rate) == std::end(kRates))
        FuzzFault("a sample rate MPEG audio does not have");
    // The densest frames hold 24 samples a byte (MPEG-2 Layer II, 8 kbit/s, 24 kHz); a frame
    // counted twice or out of nothing shows as more.
    if (length.samples < 0 || uint64_t(length.samples) > 24 * uint64_t(size))
        FuzzFault("more samples than the bytes can hold");
    if (Mp3LengthMs(length) < 0)
        FuzzFault("a negative length in ms");
    return 0;
}
