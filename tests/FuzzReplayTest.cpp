// The fuzzers' kept corpus and every input that once crashed or hung one of them, run once more
// through the same target functions in the normal build: what a fuzzer found stays found, also
// where clang is missing, and under the sanitizer build.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name; // the folder under tests/fuzz/corpus/ and tests/fuzz/regressions/
    int (*run)(const uint8_t*, size_t);
};

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"zrk_decode", FuzzZrkDecode},
        {"zrk_file", FuzzZrkFile},
#if defined(__x86_64__)
        {"zrk_arithmetic", FuzzZrkArithmetic},
#endif
        {"mp3_length", FuzzMp3Length},
        {"picture_files", FuzzPictureFiles},
    };
    return targets;
}

fs::path FuzzFolder(const char* kind, const char* target) {
    return fs::path(OSTREL_FUZZ_DIR) / kind / target;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Replay(const Target& target, const fs::path& file) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // An exact copy, so that the sanitizer build sees a read past the end.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    EXPECT_EQ(target.run(copy.get(), bytes.size()), 0);
}

// The seed corpus: one test per target.
TEST(FuzzCorpus, EverySeedRunsClean) {
    for (const Target& target : Targets()) {
        for (const fs::path& file : FilesIn(FuzzFolder("corpus", target.name)))
            Replay(target, file);
    }
}

// A replay that finds no files passes whatever the targets do.
TEST(FuzzCorpus, IsFound) {
    for (const char* target : {"zrk_decode", "zrk_file", "mp3_length", "picture_files"})
        EXPECT_FALSE(FilesIn(FuzzFolder("corpus", target)).empty()) << target;
}

// Regression cases: one test each, named by target and file, so a crash names its input.
struct Regression {
    const Target* target;
    fs::path file;
};

void PrintTo(const Regression& regression, std::ostream* out) {
    *out << regression.file.string();
}

std::vector<Regression> Regressions() {
    std::vector<Regression> regressions;
    for (const Target& target : Targets())
        for (const fs::path& file : FilesIn(FuzzFolder("regressions", target.name)))
            regressions.push_back({&target, file});
    return regressions;
}

class FuzzRegression : public ::testing::TestWithParam<Regression> {};

TEST_P(FuzzRegression, RunsClean) {
    Replay(*GetParam().target, GetParam().file);
}

std::string TestName(const ::testing::TestParamInfo<Regression>& info) {
    std::string name =
        std::string(info.param.target->name) + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(Regressions()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

} // namespace
