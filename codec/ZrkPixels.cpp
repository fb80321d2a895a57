// Real planes to pixel bytes: clamped, rounded ties to even.
#include "codec/ZrkInternal.h"

uint8_t PackByte(double v) {
    return PackValue(v);
}

void PackGray(const double* plane, uint8_t* out, size_t count) {
    for (size_t n = 0; n < count; ++n)
        out[n] = PackValue(plane[n]);
}

// Interleaves the planes in reverse order, plane3 in byte 0 and plane1 in byte 2, so out needs 4 *
// count bytes: pixel 2 fills bytes 8 to 11.
void PackBgrx(const double* plane1, const double* plane2, const double* plane3, uint8_t* out,
              size_t count) {
    for (size_t n = 0; n < count; ++n) {
        out[4 * n] = PackValue(plane3[n]);
        out[4 * n + 1] = PackValue(plane2[n]);
        out[4 * n + 2] = PackValue(plane1[n]);
        out[4 * n + 3] = 0;
    }
}
