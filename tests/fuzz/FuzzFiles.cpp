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

// Rewritten for every input: in memory (/dev/shm) that takes microseconds, where truncating a
// file on disk can take milliseconds and slow the fuzzer twentyfold.
std::filesystem::path ScratchFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

} // namespace

const std::string& FuzzInputFile(const uint8_t* data, size_t size) {
    if (scratch.path.empty())
        scratch.path =
            (ScratchFolder() / ("ostrel-fuzz-input-" + std::to_string(getpid()))).string();
    std::FILE* file = std::fopen(scratch.path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        FuzzFault("cannot write the scratch file");
    return scratch.path;
}

void FuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}
