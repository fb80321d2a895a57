/*
 * Fills the table of GL and GLU pointers with SDL's library loading, in up to two steps.
 * BindGlTable binds the GL and GLU entry points, and BindGlFramebuffers can then add the
 * framebuffer ones to the same table. Each step works on a copy and stores it only when complete,
 * so a failed step leaves `gl` as it was.
 */
#include "platform/GlApi.h"

#include <SDL.h>

GlTable gl;

namespace {

void* gluLibrary = nullptr;

bool OpenGlu(std::string& missing) {
    for (const char* const* name = gluLibraryNames; *name; ++name) {
        gluLibrary = SDL_LoadObject(*name);
        if (gluLibrary)
            return true;
    }
    // The first name stands for the whole list in the message, so the list needs at least one name
    // before its nullptr.
    missing = std::string("the GLU library (") + gluLibraryNames[0] + ")";
    return false;
}

} // namespace

bool BindGlTable(GlLookup lookupGl, std::string& missing) {
    // The table starts out empty, so binding again also clears the framebuffer pointers, and
    // BindGlFramebuffers has to follow once more.
    GlTable table;
#define OSTREL_BIND_GL(ret, name, params, args)                                                    \
    table.name = reinterpret_cast<ret(APIENTRY*) params>(lookupGl(#name));                         \
    if (!table.name) {                                                                             \
        missing = "OpenGL entry point " #name;                                                     \
        return false;                                                                              \
    }
    OSTREL_GL_FUNCTIONS(OSTREL_BIND_GL)
#undef OSTREL_BIND_GL

    if (!gluLibrary && !OpenGlu(missing))
        return false;
#define OSTREL_BIND_GLU(ret, name, params, args)                                                   \
    table.name = reinterpret_cast<ret(APIENTRY*) params>(SDL_LoadFunction(gluLibrary, #name));     \
    if (!table.name) {                                                                             \
        missing = "GLU entry point " #name;                                                        \
        return false;                                                                              \
    }
    OSTREL_GLU_FUNCTIONS(OSTREL_BIND_GLU)
#undef OSTREL_BIND_GLU

    gl = table;
    return true;
}

bool BindGlFramebuffers(GlLookup lookupGl) {
    // Starting from the current table keeps the GL and GLU pointers already bound; a missing
    // framebuffer name drops only this copy.
    GlTable table = gl;
#define OSTREL_BIND_FRAMEBUFFER(ret, name, params, args)                                           \
    table.name = reinterpret_cast<ret(APIENTRY*) params>(lookupGl(#name));                         \
    if (!table.name)                                                                               \
        return false;
    OSTREL_GL_FRAMEBUFFER_FUNCTIONS(OSTREL_BIND_FRAMEBUFFER)
#undef OSTREL_BIND_FRAMEBUFFER
    gl = table;
    return true;
}

void UnbindGlTable() {
    // Clears all three groups of pointers before the library that the GLU ones point into is
    // unloaded.
    gl = GlTable{};
    if (gluLibrary) {
        SDL_UnloadObject(gluLibrary);
        gluLibrary = nullptr;
    }
}
