#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

struct ScratchFile {
    std::string path;
    ~ScratchFile() {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

ScratchFile scratch;

} // namespace

const std::string& FuzzInputFile(const uint8_t* data, size_t size) {
    if (scratch.path.empty())
        scratch.path = (std::filesystem::temp_directory_path() /
                        ("ostrel-fuzz-input-" + std::to_string(getpid())))
                           .string();
    std::FILE* file = std::fopen(scratch.path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        FuzzFault("cannot write the scratch file");
    return scratch.path;
}

void FuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}
