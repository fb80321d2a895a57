// Whole-file decoding: header, streams, dequantisation, inverse transform, pixels.
#include "codec/ZrkInternal.h"
#include "codec/ZrkPrecision.h"
#include "codec/ZrkSteps.h"

#include <memory>
#include <new>

namespace {

size_t PixelBytes(const ImageHeader& header) {
    return size_t(header.width) * header.height * (ChannelCount(header) == 3 ? 4 : 1);
}

// Everything after the header checks; the planes live only for this call. Channel by channel:
// its streams, then dequantisation, then the inverse transform, whose last level goes straight
// into the pixel bytes. One coefficient plane, one real plane and one temporary serve every
// channel and level, so nothing is allocated per level and the working set stays small. The
// pixels are those of the plain chain (ReadCoefficientStreams, Dequantize, InverseTransform,
// PackGray or PackBgrx) bit for bit.
ZrkResult DecodePlanes(ZrkChannelDecoder decodeChannel, ZrkSource& source,
                       const ImageHeader& header, uint8_t* pixels) {
    const int channels = ChannelCount(header);
    const int W = header.width, H = header.height;
    const size_t size = size_t(W) * H;
    std::unique_ptr<int32_t[]> coefficients(new int32_t[size]);
    std::unique_ptr<double[]> real(new double[size]);
    std::unique_ptr<double[]> scratch(new double[InverseScratchSize(W, H)]);
    double tables[3][kScaleTableSize] = {};
    double* tableOf[3] = {tables[0], tables[1], tables[2]};
    auto channelRead = [&](int c) {
        // Channel 1 is red: byte 2 of a blue, green, red, 0 pixel.
        const ZrkChannelJob job = {&header,
                                   coefficients.get(),
                                   tables[c],
                                   real.get(),
                                   scratch.get(),
                                   pixels,
                                   channels == 3 ? 4 : 1,
                                   channels == 3 ? 2 - c : 0};
        decodeChannel(job);
    };
    ZrkResult result = ReadStreamsFrom(
        source, tableOf, size, [&](int) { return coefficients.get(); }, channelRead);
    if (!result.Ok())
        return result;
    if (channels == 3)
        for (size_t p = 0; p < size; ++p)
            pixels[4 * p + 3] = 0;
    return {};
}

ZrkResult DecodeFrom(ZrkChannelDecoder decodeChannel, ZrkSource& source, ImageHeader& header,
                     std::vector<uint8_t>& pixels, bool allocate) {
    ZrkResult result = CheckArithmeticPrecision();
    if (!result.Ok())
        return Failure(result.status, source.name, result.message);
    result = ReadHeaderFrom(source, header);
    if (!result.Ok())
        return result;
    result = CheckImageHeader(header);
    if (!result.Ok())
        return Failure(result.status, source.name, result.message);
    // A file too short for its own sections fails now rather than after the planes are made.
    const uint64_t needed = ImageFileSize(header), available = SourceSize(source);
    if (available < needed)
        return SourceEndsAfter(source, available, needed);
    const size_t pixelBytes = PixelBytes(header);
    if (!allocate && pixels.size() < pixelBytes)
        return Failure(ZrkStatus::Refused, source.name, "pixel buffer is too small");
    if (!RewindSource(source))
        return SourceEndsEarly(source, "the header");
    try {
        if (allocate)
            pixels.resize(pixelBytes);
        return DecodePlanes(decodeChannel, source, header, pixels.data());
    } catch (const std::bad_alloc&) {
        return Failure(ZrkStatus::Refused, source.name, "not enough memory to decode");
    }
}

} // namespace

ZrkResult DecodeImage(const char* path, ImageHeader& header, std::vector<uint8_t>& pixels,
                      bool allocate) {
    ZrkSource source;
    ZrkResult result = OpenFileSource(path, source);
    if (result.Ok())
        result =
            DecodeFrom(zrk_steps::DecodeChannel<ZrkArithmetic>, source, header, pixels, allocate);
    CloseSource(source);
    return result;
}

ZrkResult DecodeImageBytesUsing(ZrkChannelDecoder decodeChannel, const uint8_t* data, size_t size,
                                ImageHeader& header, std::vector<uint8_t>& pixels, bool allocate) {
    ZrkSource source;
    OpenMemorySource(data, size, source);
    return DecodeFrom(decodeChannel, source, header, pixels, allocate);
}

ZrkResult DecodeImageBytes(const uint8_t* data, size_t size, ImageHeader& header,
                           std::vector<uint8_t>& pixels, bool allocate) {
    return DecodeImageBytesUsing(zrk_steps::DecodeChannel<ZrkArithmetic>, data, size, header,
                                 pixels, allocate);
}
