// Whole-file decoding: header, streams, dequantisation, inverse transform, pixels.
#include "codec/ZrkInternal.h"

#include <new>

namespace {

size_t PixelBytes(const ImageHeader& header) {
    return size_t(header.width) * header.height * (ChannelCount(header) == 3 ? 4 : 1);
}

// Everything after the header checks: the planes live only for this call. One temporary serves
// every channel and level of the inverse transform, so nothing is reallocated per level.
ZrkResult DecodePlanes(ZrkSource& source, const ImageHeader& header, uint8_t* pixels) {
    const int channels = ChannelCount(header);
    const int W = header.width, H = header.height, L = header.levels;
    const size_t size = size_t(W) * H;
    std::vector<int32_t> coefficients(size * channels);
    std::vector<double> real(size * channels), scratch(size);
    double tables[3][kScaleTableSize] = {};
    int32_t* planes[3] = {};
    for (int c = 0; c < channels; ++c)
        planes[c] = coefficients.data() + size * c;
    ZrkResult result = ReadStreamsFrom(source, planes[0], planes[1], planes[2], tables[0],
                                       tables[1], tables[2], size);
    if (!result.Ok())
        return result;
    for (int c = 0; c < channels; ++c)
        Dequantize(planes[c], real.data() + size * c, W, H, L, tables[c]);
    for (int c = 0; c < channels; ++c) {
        double* plane = real.data() + size * c;
        InverseTransformWith(plane, plane, W, H, W, L, scratch.data());
    }
    if (channels == 1)
        PackGray(real.data(), pixels, size);
    else
        PackBgrx(real.data(), real.data() + size, real.data() + 2 * size, pixels, size);
    return {};
}

ZrkResult DecodeFrom(ZrkSource& source, ImageHeader& header, std::vector<uint8_t>& pixels,
                     bool allocate) {
    ZrkResult result = ReadHeaderFrom(source, header);
    if (!result.Ok() || ChannelCount(header) == 0)
        return result;
    result = CheckImageHeader(header);
    if (!result.Ok())
        return Failure(result.status, source.name, result.message);
    // A file too short for its own sections fails now rather than after the planes are made.
    const uint64_t needed = ImageFileSize(header), available = SourceSize(source);
    if (available < needed)
        return Failure(ZrkStatus::TooShort, source.name,
                       "file ends early: " + std::to_string(available) + " bytes of " +
                           std::to_string(needed));
    const size_t pixelBytes = PixelBytes(header);
    if (!allocate && pixels.size() < pixelBytes)
        return Failure(ZrkStatus::Refused, source.name, "pixel buffer is too small");
    if (!RewindSource(source))
        return SourceEndsEarly(source, "the header");
    try {
        if (allocate)
            pixels.resize(pixelBytes);
        return DecodePlanes(source, header, pixels.data());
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
        result = DecodeFrom(source, header, pixels, allocate);
    CloseSource(source);
    return result;
}

ZrkResult DecodeImageBytes(const uint8_t* data, size_t size, ImageHeader& header,
                           std::vector<uint8_t>& pixels, bool allocate) {
    ZrkSource source;
    OpenMemorySource(data, size, source);
    return DecodeFrom(source, header, pixels, allocate);
}
