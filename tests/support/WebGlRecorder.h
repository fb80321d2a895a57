// A WebGL sink that records what the WebGL backend sends instead of drawing, and a GL table
// with the backend installed over it.
#pragma once

#include "platform/WebGlBackend.h"
#include "platform/WebGlPrimitives.h"

#include <cstdint>
#include <string>
#include <vector>

struct WebGlDraw {
    GLenum mode;
    std::vector<WebGlVertex> vertices;
    float textured; // the last "textured" uniform sent
};

// One triangle, line or point as WebGL rasterizes it, whatever mode the draw used.
struct WebGlShape {
    GLenum kind; // GL_TRIANGLES, GL_LINES or GL_POINTS
    std::vector<WebGlVertex> vertices;
};

struct WebGlUpload {
    GLint level, internalFormat;
    GLsizei width, height;
    GLenum format;
    std::vector<uint8_t> pixels;
};

struct WebGlRecording {
    std::vector<WebGlDraw> draws;
    std::vector<WebGlUpload> uploads;
    std::vector<std::string> calls;   // every call by name, in order
    std::vector<uint8_t> framebuffer; // RGBA, what readPixels hands out
    int programsMade = 0;
};

// The recording of the backend installed by the last InstallRecordedWebGl.
extern WebGlRecording webGlRecording;

// What the draws put on the screen, shape by shape in the order WebGL draws them: strips and
// fans as the triangles WebGL makes of them, line strips and loops as their segments.
std::vector<WebGlShape> ShapesDrawn(const std::vector<WebGlDraw>& draws);

// Installs the backend over the recording sink into `table`, reports a new context and clears
// the recording.
void InstallRecordedWebGl(GlTable& table);
