/*
 * Binds the global GL table through a fake lookup that can withhold one name, and checks that a
 * failed bind leaves the table as it was. Tests that bind successfully put the saved copy back,
 * since gl is shared by the whole program. The sound error texts are checked separately.
 */
#include "platform/GlApi.h"
#include "shell/Program.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Only the address is used: the tests compare bound pointers and do not call through them.
void* FakeFunction() {
    return nullptr;
}

// The lookup receives nothing but a name, so the name to withhold is passed here. It keeps its
// value between tests, so set it before binding; null withholds nothing.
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
    // Comparing bytes covers the full table without listing its members, and works whatever was
    // bound before.
    EXPECT_EQ(std::memcmp(&gl, &before, sizeof gl), 0) << "a half-bound table was installed";
}

TEST(GlTableBinding, EveryEntryPointBoundWhenAllAreFound) {
    const GlTable before = gl;
    missingName = nullptr;
    std::string missing;
    ASSERT_TRUE(BindGlTable(FakeLookup, missing)) << missing;
// The function lists expand this macro for their entries, so a function added to a list is checked
// without a change here.
#define OSTREL_CHECK_BOUND(ret, name, params, args) EXPECT_NE(gl.name, nullptr) << #name;
    OSTREL_GL_FUNCTIONS(OSTREL_CHECK_BOUND)
    OSTREL_GLU_FUNCTIONS(OSTREL_CHECK_BOUND)
#undef OSTREL_CHECK_BOUND
    UnbindGlTable();
    gl = before;
}

// Bound after the context, all or none: a half-bound set would let the scaling call through null.
TEST(GlTableBinding, FramebufferEntryPointsAllOrNone) {
    const GlTable before = gl;
    missingName = "glBlitFramebuffer";
    EXPECT_FALSE(BindGlFramebuffers(FakeLookup));
// The comparison is with the earlier value, not null, because these pointers may already have been
// bound.
#define OSTREL_CHECK_UNBOUND(ret, name, params, args) EXPECT_EQ(gl.name, before.name) << #name;
    OSTREL_GL_FRAMEBUFFER_FUNCTIONS(OSTREL_CHECK_UNBOUND)
#undef OSTREL_CHECK_UNBOUND
    missingName = nullptr;
    ASSERT_TRUE(BindGlFramebuffers(FakeLookup));
#define OSTREL_CHECK_BOUND(ret, name, params, args) EXPECT_NE(gl.name, nullptr) << #name;
    OSTREL_GL_FRAMEBUFFER_FUNCTIONS(OSTREL_CHECK_BOUND)
#undef OSTREL_CHECK_BOUND
    EXPECT_EQ(gl.glBegin, before.glBegin) << "the core table changed";
    gl = before;
}

// A code's own text, and the text for codes outside the table at both ends.
TEST(SoundErrorText, KnownCodesAndUnknownOnes) {
    // 18 and 19 lie on either side of the upper end, so a bound that is off by one fails.
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SoundErrorText(c.code), c.text) << "code " << c.code;
}

} // namespace
