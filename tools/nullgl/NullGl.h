// A GL/GLU table whose calls do nothing: benchmarks measure the effects' own work, and tools play
// the timeline for its state alone.
#pragma once

#include "platform/GlApi.h"

// Installs the no-op table for its lifetime and restores the previous one.
struct NullGl {
    NullGl();
    ~NullGl();
    NullGl(const NullGl&) = delete;
    NullGl& operator=(const NullGl&) = delete;

  private:
    GlTable previous;
};
