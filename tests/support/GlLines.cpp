/*
 * Builds both sides of a call-sequence comparison: the recorded calls as text, and the expected
 * text for a textured quad.
 */
#include "support/GlLines.h"

std::vector<std::string> CallLines(const GlRecorder& rec) {
    std::vector<std::string> lines;
    for (const GlCall& call : rec.calls)
        lines.push_back(FormatCall(call));
    return lines;
}

// The 7 is GL_QUADS. Corners run counter-clockwise from the lower left, with texture t = 1 at the
// bottom. s is pasted in as given, so it must match FormatCall's output.
std::vector<std::string> TexQuadLines(const std::string& s) {
    return {"glBegin(7)",
            "glNormal3f(0, 0, 1)",
            "glTexCoord2f(0, 1)",
            "glVertex3f(-" + s + ", -" + s + ", 0)",
            "glTexCoord2f(1, 1)",
            "glVertex3f(" + s + ", -" + s + ", 0)",
            "glTexCoord2f(1, 0)",
            "glVertex3f(" + s + ", " + s + ", 0)",
            "glTexCoord2f(0, 0)",
            "glVertex3f(-" + s + ", " + s + ", 0)",
            "glEnd()"};
}

void AppendLines(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}
