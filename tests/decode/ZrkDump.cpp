// zrk_dump: decodes ZRK files and writes what the decoder returned, byte for byte, so that
// two builds of the decoder can be compared. Each FILE.zrk becomes OUTDIR/FILE.raw: width and
// height (2 bytes each, little-endian), bitsPerPixel (1 byte), then the decoded pixels.
#include "codec/Zrk.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool Dump(const char* path, const std::string& outDir) {
    ImageHeader header{};
    std::vector<uint8_t> pixels;
    const ZrkResult result = DecodeImage(path, header, pixels, true);
    if (!result.Ok()) {
        std::fprintf(stderr, "zrk_dump: %s: %s\n", path, result.message.c_str());
        return false;
    }
    const std::string out = outDir + "/" + BaseName(path) + ".raw";
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "zrk_dump: cannot create %s\n", out.c_str());
        return false;
    }
    const uint8_t head[5] = {uint8_t(header.width), uint8_t(header.width >> 8),
                             uint8_t(header.height), uint8_t(header.height >> 8),
                             header.bitsPerPixel};
    bool ok = std::fwrite(head, 1, sizeof head, file) == sizeof head &&
              std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "zrk_dump: cannot write %s\n", out.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zrk_dump OUTDIR FILE.zrk...\n");
        return 2;
    }
    int failures = 0;
    for (int i = 2; i < argc; ++i)
        failures += Dump(argv[i], argv[1]) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
