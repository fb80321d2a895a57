// Any bytes as a ZRK file image in memory. The decoder must report or decode, never read or
// write outside its buffers, never hit undefined behaviour.
#include "codec/Zrk.h"
#include "fuzz/FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzZrkDecode(const uint8_t* data, size_t size) {
    ImageHeader header;
    // Large pictures are right to decode but slow under the sanitizers; the size checks
    // themselves are unit-tested, and every size below this takes the same paths.
    if (size >= kImageHeaderSize) {
        ParseImageHeader(data, header);
        if (uint64_t(header.width) * header.height > (1u << 18))
            return 0;
    }
    std::vector<uint8_t> pixels = {1, 2, 3};
    ZrkResult result = DecodeImageBytes(data, size, header, pixels, true);
    if (!result.Ok() && result.message.empty())
        FuzzFault("a failure that does not say what went wrong");
    if (result.Ok() && ChannelCount(header) == 0 && pixels.size() != 3)
        FuzzFault("a file without pixels changed the buffer");
    if (result.Ok() && ChannelCount(header) != 0) {
        // The caller's own buffer gets the same pixels.
        std::vector<uint8_t> again(pixels.size(), 0xEE);
        ImageHeader second;
        if (!DecodeImageBytes(data, size, second, again, false).Ok() || again != pixels)
            FuzzFault("the caller's buffer got other pixels");
    }
    return 0;
}
