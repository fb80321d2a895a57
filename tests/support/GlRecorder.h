// A GL/GLU table that records every call with its arguments instead of drawing.
#pragma once

#include "platform/GlApi.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct GlCall {
    std::string name;
    std::vector<double> args;  // numbers as given; pointers as their address
    std::vector<uint8_t> data; // pixel data handed to glTexImage2D / gluBuild2DMipmaps
};

// Installs itself as the program's table for its lifetime and restores the previous one.
struct GlRecorder {
    std::vector<GlCall> calls;
    uint32_t nextTextureName = 1;
    // When set, only calls whose name it accepts are stored (long runs keep what they check).
    bool (*keep)(const char* name) = nullptr;
    // When set, sees every call's name and numbers before `keep` filters it: a long run can check
    // each call without storing it.
    void (*look)(const char* name, const double* args, size_t count) = nullptr;

    GlRecorder();
    ~GlRecorder();
    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    void Clear() { calls.clear(); }
    // Calls with this name, in order.
    std::vector<GlCall> Named(const std::string& name) const;
    size_t Count(const std::string& name) const;
    // One line per call, e.g. "glTranslatef(0, 0, -4)"; handy in failure messages.
    std::string Dump() const;
    // Names of the recorded calls, in order.
    std::vector<std::string> Names() const;

  private:
    GlTable previous;
};

// The recorder currently installed (nullptr when none).
extern GlRecorder* activeRecorder;

std::string FormatCall(const GlCall& call);

// The arguments a call records for these values passed as GLfloat: each rounded to float.
inline std::vector<double> Floats(std::initializer_list<double> values) {
    std::vector<double> args;
    for (double v : values)
        args.push_back(static_cast<float>(v));
    return args;
}
