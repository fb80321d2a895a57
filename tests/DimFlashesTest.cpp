/*
 * Checks the dimming in two parts: the level DimLevelAt gives over time, and the GL state DimFrame
 * leaves behind. For the second part RecordingTable swaps entries of the global gl table for
 * functions that append text to calls, and the test reads the final state out of that list.
 */
#include "platform/GlApi.h"
#include "shell/DimFlashes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Kept at file level because the GL entries are plain function pointers and cannot carry a
// recorder with them.
std::vector<std::string> calls;

void APIENTRY RecordBlendFunc(GLenum s, GLenum d) {
    calls.push_back("blend " + std::to_string(s) + " " + std::to_string(d));
}
void APIENTRY RecordEnable(GLenum cap) {
    calls.push_back("enable " + std::to_string(cap));
}
void APIENTRY RecordDisable(GLenum cap) {
    calls.push_back("disable " + std::to_string(cap));
}
void APIENTRY RecordBegin(GLenum) {
    calls.push_back("begin");
}
void APIENTRY Ignore0() {}
void APIENTRY Ignore1(GLenum) {}
void APIENTRY Ignore2(GLenum, GLenum) {}
void APIENTRY Ignore3f(GLfloat, GLfloat, GLfloat) {}
void APIENTRY Ignore4f(GLfloat, GLfloat, GLfloat, GLfloat) {}

struct RecordingTable {
    // Copied before the constructor body runs, so it holds the entries as they were, and the
    // destructor puts the whole table back. Entries not replaced below still point where they did,
    // so a further GL function used by the dimming is recorded only once it gets a line here.
    GlTable saved = gl;
    RecordingTable() {
        gl.glBlendFunc = RecordBlendFunc;
        gl.glEnable = RecordEnable;
        gl.glDisable = RecordDisable;
        gl.glBegin = RecordBegin;
        gl.glEnd = Ignore0;
        gl.glLoadIdentity = Ignore0;
        gl.glMatrixMode = Ignore1;
        gl.glPolygonMode = Ignore2;
        gl.glVertex3f = Ignore3f;
        gl.glColor4f = Ignore4f;
        calls.clear();
    }
    ~RecordingTable() { gl = saved; }
};

// Needs at least one span, since it starts from entry 0. Among equally dark spans the first wins,
// because the comparison is strict.
const DimSpan& Darkest() {
    const DimSpan* darkest = &dimSpans[0];
    for (int32_t i = 0; i < dimSpanCount; ++i)
        if (dimSpans[i].level < darkest->level)
            darkest = &dimSpans[i];
    return *darkest;
}

TEST(DimFlashes, TheLevelEasesInAndOutAroundEachSpan) {
    ASSERT_GT(dimSpanCount, 0);
    const DimSpan& first = dimSpans[0];
    EXPECT_EQ(DimLevelAt(0), 1.0f);
    EXPECT_EQ(DimLevelAt(first.fromMs - dimEaseInMs), 1.0f);
    EXPECT_LT(DimLevelAt(first.fromMs - dimEaseInMs + 15), 1.0f);
    EXPECT_FLOAT_EQ(DimLevelAt(first.fromMs), first.level);
    EXPECT_FLOAT_EQ(DimLevelAt(first.toMs), first.level);
    const float halfOut = DimLevelAt(first.toMs + dimEaseOutMs / 2);
    EXPECT_GT(halfOut, first.level);
    EXPECT_LT(halfOut, 1.0f);
    // Holds only while no other span dims this moment, so the next span must not begin to ease in
    // before the first has eased out.
    EXPECT_EQ(DimLevelAt(first.toMs + dimEaseOutMs), 1.0f);
    // The dimmed frames still show the scene.
    for (int32_t i = 0; i < dimSpanCount; ++i)
        EXPECT_GE(dimSpans[i].level, 0.2f) << i;
}

// A dimmed frame leaves the blend function and the capabilities as the show set them; a frame
// away from the spans draws and changes nothing.
TEST(DimFlashes, TheStateIsPutBackAndUndimmedFramesAreUntouched) {
    RecordingTable table;
    StartDimming();
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl.glEnable(GL_BLEND);
    gl.glEnable(GL_TEXTURE_2D);
    calls.clear();
    DimFrame(0);
    EXPECT_TRUE(calls.empty());
    const DimSpan& span = Darkest();
    DimFrame(span.fromMs);
    StopDimming();
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "begin"), calls.end());
    const std::string showBlend =
        "blend " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE);
    // Both start empty, so the calls made since the last clear must set the blend function and
    // texturing again. The last call of each kind is the state left behind.
    std::string lastBlend, lastTexture;
    for (const std::string& c : calls) {
        if (c.rfind("blend", 0) == 0)
            lastBlend = c;
        if (c == "enable " + std::to_string(GL_TEXTURE_2D) ||
            c == "disable " + std::to_string(GL_TEXTURE_2D))
            lastTexture = c;
    }
    EXPECT_EQ(lastBlend, showBlend);
    EXPECT_EQ(lastTexture, "enable " + std::to_string(GL_TEXTURE_2D));
}

} // namespace
