// The integer emulation of the codec's arithmetic against the x87 unit. The
// first byte says what the rest is: a ZRK file, decoded with both; operand pairs, fed to every
// operation; or a plane, run through the forward and inverse transforms and the quantiser.
// Any difference aborts (a NaN equals any NaN: no pixel depends on its sign or payload).
#include "codec/ZrkSteps.h"
#include "fuzz/FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Hardware can only stand for the x87 unit where long double has its 64-bit significand; where
// long double is a plain double or a quad, the build stops here.
static_assert(LDBL_MANT_DIG == 64, "the arithmetic fuzzer compares with the x87 unit");

namespace {

using Hardware = ZrkHardwareArithmetic;
using Portable = ZrkPortableArithmetic;

// Going through zrkx::Bits instead of == makes 0.0 and -0.0 count as different, which the pair
// rules could otherwise hide.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || zrkx::Bits(a) == zrkx::Bits(b);
}

// The operands print as hexadecimal floats (%a), which lose no digits, so a failing pair can be
// typed back in exactly.
void Check(bool same, const char* what, double a, double b) {
    if (same)
        return;
    std::fprintf(stderr, "%s differs for %a, %a\n", what, a, b);
    std::abort();
}

void CompareOperations(double a, double b) {
    Check(Same(Portable::PlainSum(a, b), Hardware::PlainSum(a, b)), "PlainSum", a, b);
    Check(Same(Portable::PlainDifference(a, b), Hardware::PlainDifference(a, b)), "PlainDifference",
          a, b);
    Check(Same(Portable::Smoothed(a, b), Hardware::Smoothed(a, b)), "Smoothed", a, b);
    Check(Portable::Quantized(a, b) == Hardware::Quantized(a, b), "Quantized", a, b);
    // The integer operand is the first four bytes of a, which on x86 is the low half of its
    // significand. 0.1 (0x3FB999999999999A) gives q = -1717986918, while a round value such as 2.5
    // gives 0.
    int32_t q;
    std::memcpy(&q, &a, sizeof q);
    Check(Same(Portable::Scaled(q, b), Hardware::Scaled(q, b)), "Scaled", q, b);
    Check(Same(Portable::Ratio(q, b), Hardware::Ratio(q, b)), "Ratio", q, b);
}

void CompareDecodes(const uint8_t* data, size_t size) {
    ImageHeader header;
    // Input shorter than a header skips the size check and still goes to both decoders, which must
    // then agree on the outcome. A 256 x 256 picture is exactly at the limit and is decoded.
    if (size >= kImageHeaderSize) {
        ParseImageHeader(data, header);
        if (uint64_t(header.width) * header.height > (1u << 16))
            return; // slow under the sanitizers; smaller pictures take the same paths
    }
    std::vector<uint8_t> hardware, portable;
    // Both runs share DecodeImageBytesUsing and differ only in the channel decoder passed in, so a
    // difference comes from the arithmetic.
    const bool hardwareOk = DecodeImageBytesUsing(zrk_steps::DecodeChannel<Hardware>, data, size,
                                                  header, hardware, true)
                                .Ok();
    const bool portableOk = DecodeImageBytesUsing(zrk_steps::DecodeChannel<Portable>, data, size,
                                                  header, portable, true)
                                .Ok();
    // The buffers are compared after a failure too: both decoders must leave the same bytes behind
    // when they refuse a file.
    if (hardwareOk != portableOk || hardware != portable) {
        std::fprintf(stderr, "the decodes differ\n");
        std::abort();
    }
}

// Values the pair rules compare often (zeros of both signs, repeats), or any bits.
std::vector<double> PlaneFrom(const uint8_t* data, size_t size, size_t count) {
    static const double kPalette[8] = {0.0, -0.0, 1.0, 3.0, -2.5, 0x1p-1074, 1e300, 200.75};
    std::vector<double> plane(count, 0.0);
    size_t at = 0;
    for (double& v : plane) {
        // Once the bytes run out, the rest of the plane stays 0.0, so a short input still fills
        // every position.
        if (at >= size)
            break;
        const uint8_t pick = data[at++];
        // Below 192 a byte picks a palette value and multiplies it by 1 to 24: 27 gives
        // kPalette[3] * (1 + 3) = 12. From 192 up, the next eight bytes are the double itself;
        // with fewer than eight left, the byte falls back to the palette.
        if (pick < 192 || at + 8 > size) {
            v = kPalette[pick % 8] * (1 + pick / 8);
        } else {
            std::memcpy(&v, data + at, 8);
            at += 8;
        }
    }
    return plane;
}

// Both planes must have the same length, since only a's is walked. Comparing the vectors with ==
// would fail on equal NaNs and accept zeros of opposite sign.
bool SamePlanes(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t p = 0; p < a.size(); ++p)
        if (!Same(a[p], b[p]))
            return false;
    return true;
}

void CompareTransforms(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    // 8 x 8 up to 128 x 16, zero to two levels below the top.
    const int W = 8 << (data[0] & 3), H = 8 << (data[0] >> 2 & 1), L = (data[0] >> 3) % 3;
    const std::vector<double> plane = PlaneFrom(data + 1, size - 1, size_t(W) * H);
    std::vector<double> scratch(plane.size());
    // Each direction starts from a fresh copy of the same plane, so the inverse meets arbitrary
    // values and not just what the forward transform can produce. Source and destination are the
    // same buffer.
    for (int inverse = 0; inverse < 2; ++inverse) {
        std::vector<double> hardware = plane, portable = plane;
        if (inverse) {
            zrk_steps::InverseTransformWith<Hardware>(hardware.data(), hardware.data(), W, H, W, L,
                                                      scratch.data());
            zrk_steps::InverseTransformWith<Portable>(portable.data(), portable.data(), W, H, W, L,
                                                      scratch.data());
        } else {
            zrk_steps::ForwardTransformWith<Hardware>(hardware.data(), hardware.data(), W, H, W, L,
                                                      scratch.data());
            zrk_steps::ForwardTransformWith<Portable>(portable.data(), portable.data(), W, H, W, L,
                                                      scratch.data());
        }
        if (!SamePlanes(hardware, portable)) {
            std::fprintf(stderr, inverse ? "the inverse transforms differ\n"
                                         : "the forward transforms differ\n");
            std::abort();
        }
    }
    std::vector<int32_t> hardwareOut(plane.size()), portableOut(plane.size());
    // Zeroed tables let entries that the quantiser leaves unwritten compare equal.
    double hardwareTable[kScaleTableSize] = {}, portableTable[kScaleTableSize] = {};
    // The shape byte's top three bits give B from 1 to 8. A byte of 0xE5 gives W = 16, H = 16, L =
    // 28 % 3 = 1 and B = 8.
    const int B = 1 + (data[0] >> 5);
    zrk_steps::Quantize<Hardware>(plane.data(), hardwareOut.data(), W, H, L, B, hardwareTable);
    zrk_steps::Quantize<Portable>(plane.data(), portableOut.data(), W, H, L, B, portableTable);
    if (hardwareOut != portableOut ||
        !SamePlanes(std::vector<double>(hardwareTable, hardwareTable + kScaleTableSize),
                    std::vector<double>(portableTable, portableTable + kScaleTableSize))) {
        std::fprintf(stderr, "the quantisations differ\n");
        std::abort();
    }
}

} // namespace

int FuzzZrkArithmetic(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The remainder lets any first byte choose a mode: 0, 3, 6 and so on decode, 1, 4, 7 compare
    // pairs, and the rest transform a plane.
    switch (data[0] % 3) {
    case 0:
        CompareDecodes(data + 1, size - 1);
        break;
    case 1:
        // Pairs start after the mode byte, where doubles are not aligned, hence memcpy. A tail
        // shorter than 16 bytes is ignored: 40 bytes in all hold two pairs and 7 unused bytes.
        for (size_t at = 1; at + 16 <= size; at += 16) {
            double a, b;
            std::memcpy(&a, data + at, 8);
            std::memcpy(&b, data + at + 8, 8);
            CompareOperations(a, b);
        }
        break;
    default:
        CompareTransforms(data + 1, size - 1);
    }
    return 0;
}
