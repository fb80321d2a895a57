// Any bytes as a picture file the program loads: DecodeImage reads it from disk (fopen, fstat,
// fread, fseek) and must give the answer the decoder gives from memory, with the pixel buffer
// the texture upload relies on.
#include "codec/Zrk.h"
#include "fuzz/FuzzTargets.h"

#include <vector>

namespace {

size_t PixelBytes(const ImageHeader& header) {
    return size_t(header.width) * header.height * (ChannelCount(header) == 3 ? 4 : 1);
}

} // namespace

int FuzzZrkFile(const uint8_t* data, size_t size) {
    if (size >= kImageHeaderSize) {
        ImageHeader header;
        ParseImageHeader(data, header);
        // Large pictures decode the same way, only slowly under the sanitizers.
        if (uint64_t(header.width) * header.height > (1u << 18))
            return 0;
    }
    ImageHeader fromFile{}, fromMemory{};
    std::vector<uint8_t> filePixels, memoryPixels;
    const ZrkResult file =
        DecodeImage(FuzzInputFile(data, size).c_str(), fromFile, filePixels, true);
    const ZrkResult memory = DecodeImageBytes(data, size, fromMemory, memoryPixels, true);
    if (file.status != memory.status)
        FuzzFault("the file and the same bytes in memory fail differently");
    if (file.IoErrorNumber() == 0 && !file.Ok() && file.message.empty())
        FuzzFault("a refusal that does not say why");
    if (!file.Ok())
        return 0;
    if (filePixels != memoryPixels)
        FuzzFault("the file and the same bytes in memory decode to other pixels");
    if (ChannelCount(fromFile) != 0 && filePixels.size() != PixelBytes(fromFile))
        FuzzFault("a pixel buffer of another size than the header's");
    return 0;
}
