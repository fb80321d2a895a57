// A WebGL sink that records what the WebGL backend sends instead of drawing, and a GL table
// with the backend installed over it.
#pragma once

#include "platform/WebGlBackend.h"
#include "platform/WebGlPrimitives.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct WebGlDraw {
    GLenum mode;
    std::vector<WebGlVertex> vertices;
    std::array<float, 16> matrix; // the last matrix uniform sent
    float textured;               // the last "textured" uniform sent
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

// Installs the backend over the recording sink into `table`, reports a new context and clears
// the recording.
void InstallRecordedWebGl(GlTable& table);
