#include "codec/ZrkPrecision.h"

#include "codec/ZrkExtended.h"

#include <string>

namespace {

#if !OSTREL_CODEC_PORTABLE && (defined(__x86_64__) || defined(__i386__))
// Bits 8 and 9 of the control word: 0 is 24 bits, 2 is 53, 3 is 64 (1 is reserved).
int MantissaBits() {
    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    static const int kBits[4] = {24, 0, 53, 64};
    return kBits[(control >> 8) & 3];
}
#else
int MantissaBits() {
    return 64; // the integer emulation rounds to 64 bits by itself
}
#endif

} // namespace

ZrkResult CheckArithmeticPrecision() {
    const int bits = MantissaBits();
    if (bits == 64)
        return {};
    return {ZrkStatus::Refused, "the x87 unit is set to round to " + std::to_string(bits) +
                                    " bits, not the 64 bits the decoder computes with"};
}
