#include "platform/GlApi.h"
#include "shell/Program.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

void* FakeFunction() {
    return nullptr;
}

const char* missingName = nullptr;

// Answers every name with some address, except `missingName`.
void* FakeLookup(const char* name) {
    if (missingName && std::strcmp(name, missingName) == 0)
        return nullptr;
    return reinterpret_cast<void*>(&FakeFunction);
}

TEST(GlTableBinding, MissingEntryPointIsNamedAndTableStaysUnbound) {
    const GlTable before = gl;
    missingName = "glRotatef";
    std::string missing;
    EXPECT_FALSE(BindGlTable(FakeLookup, missing));
    EXPECT_NE(missing.find("glRotatef"), std::string::npos) << missing;
    EXPECT_EQ(std::memcmp(&gl, &before, sizeof gl), 0) << "a half-bound table was installed";
}

TEST(GlTableBinding, EveryEntryPointBoundWhenAllAreFound) {
    const GlTable before = gl;
    missingName = nullptr;
    std::string missing;
    ASSERT_TRUE(BindGlTable(FakeLookup, missing)) << missing;
#define OSTREL_CHECK_BOUND(ret, name, params, args) EXPECT_NE(gl.name, nullptr) << #name;
    OSTREL_GL_FUNCTIONS(OSTREL_CHECK_BOUND)
    OSTREL_GLU_FUNCTIONS(OSTREL_CHECK_BOUND)
#undef OSTREL_CHECK_BOUND
    UnbindGlTable();
    gl = before;
}

TEST(SoundErrorText, EveryCodeAndUnknownOnes) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first"},
        {2, "This command failed because FSOUND_Init was not called"},
        {3, "Error initializing output device"},
        {4, "The output device is already in use and cannot be reused"},
        {5, "Playing the sound failed"},
        {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo "
            "output)"},
        {7, "Error setting cooperative level for hardware"},
        {8, "Error creating hardware sound buffer"},
        {9, "File not found"},
        {10, "Unknown file format"},
        {11, "Error loading file"},
        {12, "Not enough memory or resources"},
        {13, "The version number of this file format is not supported"},
        {14, "An invalid parameter was passed to this function"},
        {15, "Tried to use an EAX command on a non EAX enabled channel or output"},
        {16, "Failed to allocate a new channel"},
        {17, "Recording is not supported on this machine"},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SoundErrorText(c.code), c.text) << "code " << c.code;
}

} // namespace
