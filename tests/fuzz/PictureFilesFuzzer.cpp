// Any bytes as a picture file the zrk tool encodes: ReadPicture with the tool's size limit says
// why it refuses, or gives a picture whose pixels match its size, the same from a file as a PNG
// from memory, and that survives a PNG round trip.
#include "codec/Zrk.h"
#include "fuzz/FuzzTargets.h"
#include "zrk/PictureFiles.h"

#include <cstring>

namespace {

bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

void CheckPicture(const Picture& picture) {
    if (picture.width < 1 || picture.height < 1 || picture.width > 65535 || picture.height > 65535)
        FuzzFault("a picture size the reader should have refused");
    if (picture.channels != 1 && picture.channels != 3)
        FuzzFault("neither grey nor RGB");
    const uint64_t pixels = uint64_t(picture.width) * uint64_t(picture.height);
    if (pixels > kMaxDecodePixels)
        FuzzFault("more pixels than the limit");
    if (picture.pixels.size() != pixels * uint64_t(picture.channels))
        FuzzFault("pixel bytes that do not match the size");
}

} // namespace

int FuzzPictureFiles(const uint8_t* data, size_t size) {
    Picture picture;
    std::string error;
    if (!ReadPicture(FuzzInputFile(data, size), picture, error, kMaxDecodePixels)) {
        if (error.empty())
            FuzzFault("a refusal that does not say why");
        return 0;
    }
    CheckPicture(picture);
    if (IsPng(data, size)) {
        Picture fromMemory;
        if (!DecodePng(data, size, fromMemory, error, kMaxDecodePixels) ||
            fromMemory.pixels != picture.pixels || fromMemory.channels != picture.channels)
            FuzzFault("the PNG reads otherwise from memory");
    }
    // Small pictures only: the round trip's cost grows with the size, not its paths.
    if (uint64_t(picture.width) * uint64_t(picture.height) <= 4096) {
        std::vector<uint8_t> png;
        Picture again;
        if (!EncodePng(picture, png, error) || !DecodePng(png.data(), png.size(), again, error) ||
            again.pixels != picture.pixels || again.width != picture.width ||
            again.channels != picture.channels)
            FuzzFault("the picture does not survive a PNG round trip");
    }
    return 0;
}
