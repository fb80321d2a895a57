// A GL/GLU table whose calls do nothing, so a benchmark measures the effect's own work.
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
