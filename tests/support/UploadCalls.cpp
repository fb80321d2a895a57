/*
 * Lists the GL calls expected of a texture upload and compares a stretch of a recording with them.
 * Pixel pointers differ from run to run, so they are left out of the list and checked separately.
 */
#include "support/UploadCalls.h"

#include <gtest/gtest.h>

std::vector<ExpectedCall> UploadCalls(int w, int h, int components, GLenum format, bool mipmapped) {
    const double c = components, f = format, type = GL_UNSIGNED_BYTE;
    std::vector<ExpectedCall> calls = {
        {"glTexImage2D", {GL_TEXTURE_2D, 0, c, double(w), double(h), 0, f, type}}};
    // A mipmapped upload is expected to make both calls, the plain glTexImage2D first, and to use
    // different filters.
    if (mipmapped)
        calls.push_back({"gluBuild2DMipmaps", {GL_TEXTURE_2D, c, double(w), double(h), f, type}});
    calls.push_back({"glTexParameteri",
                     {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      double(mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)}});
    calls.push_back(
        {"glTexParameteri",
         {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, double(mipmapped ? GL_NEAREST : GL_LINEAR)}});
    calls.push_back({"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}});
    calls.push_back({"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}});
    return calls;
}

void ExpectCalls(const GlRecorder& rec, size_t from, const std::vector<ExpectedCall>& expected,
                 const std::vector<uint8_t>* pixels) {
    // A failed ASSERT leaves the function, which keeps the indexing below in range. Calls recorded
    // after the expected ones are allowed.
    ASSERT_GE(rec.calls.size(), from + expected.size()) << rec.Dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        const GlCall& call = rec.calls[from + i];
        EXPECT_EQ(call.name, expected[i].name) << "call " << from + i << "\n" << rec.Dump();
        // A copy, because the pointer is removed before the comparison and the recording must stay
        // as it was.
        std::vector<double> args = call.args;
        if (call.name == "glTexImage2D" || call.name == "gluBuild2DMipmaps") {
            EXPECT_NE(args.back(), 0) << call.name << " from null";
            args.pop_back();
            if (pixels) {
                EXPECT_EQ(call.data, *pixels) << call.name;
            }
        }
        EXPECT_EQ(args, expected[i].args) << FormatCall(call);
    }
}
