// Real planes to pixel bytes: clamped, rounded ties to even.
#include "codec/Zrk.h"

#include <cmath>

uint8_t PackByte(double v) {
    if (!(v > 0)) // also NaN, which a hostile scale table can produce
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(std::lrint(v));
}

void PackGray(const double* plane, uint8_t* out, size_t count) {
    for (size_t n = 0; n < count; ++n)
        out[n] = PackByte(plane[n]);
}

void PackBgrx(const double* plane1, const double* plane2, const double* plane3, uint8_t* out,
              size_t count) {
    for (size_t n = 0; n < count; ++n) {
        out[4 * n] = PackByte(plane3[n]);
        out[4 * n + 1] = PackByte(plane2[n]);
        out[4 * n + 2] = PackByte(plane1[n]);
        out[4 * n + 3] = 0;
    }
}
