/*
 * Fills the table that GL and GLU calls go through: GL entry points come from the caller's loader,
 * GLU ones from a library opened here and held until UnbindGlTable. A bind gathers its pointers in
 * a local table and copies it to `gl` only when none is missing.
 */
#include "platform/GlApi.h"

#include <dlfcn.h>

GlTable gl;

namespace {

void* gluLibrary = nullptr;

const char* const gluLibraryNames[] = {"libGLU.so.1", "libGLU.so"};

bool OpenGlu(std::string& missing) {
    for (const char* name : gluLibraryNames) {
        // RTLD_NOW makes a library with unresolved symbols fail here, where the next name can
        // still be tried, and not at a later GLU call.
        gluLibrary = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (gluLibrary)
            return true;
    }
    missing = "the GLU library (libGLU.so.1)";
    return false;
}

} // namespace

bool BindGlTable(GlLookup lookupGl, std::string& missing) {
    GlTable table;
#define OSTREL_BIND_GL(ret, name, params, args)                                                   \
    table.name = reinterpret_cast<ret(*) params>(lookupGl(#name));                                 \
    if (!table.name) {                                                                             \
        missing = "OpenGL entry point " #name;                                                     \
        return false;                                                                              \
    }
    OSTREL_GL_FUNCTIONS(OSTREL_BIND_GL)
#undef OSTREL_BIND_GL

    if (!gluLibrary && !OpenGlu(missing))
        return false;
// A missing name returns with the library still open; a later bind reuses the handle, and
// UnbindGlTable closes it.
#define OSTREL_BIND_GLU(ret, name, params, args)                                                  \
    table.name = reinterpret_cast<ret(*) params>(dlsym(gluLibrary, #name));                        \
    if (!table.name) {                                                                             \
        missing = "GLU entry point " #name;                                                        \
        return false;                                                                              \
    }
    OSTREL_GLU_FUNCTIONS(OSTREL_BIND_GLU)
#undef OSTREL_BIND_GLU

    gl = table;
    return true;
}

void UnbindGlTable() {
    // The pointers go first, so that none is left pointing into the library once it is closed.
    gl = GlTable{};
    if (gluLibrary) {
        dlclose(gluLibrary);
        gluLibrary = nullptr;
    }
}
