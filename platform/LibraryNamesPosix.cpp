/*
 * Lists GLU's shared-library names, the versioned one first, nullptr last.
 */
#include "platform/GlApi.h"

const char* const gluLibraryNames[] = {"libGLU.so.1", "libGLU.so", nullptr};
