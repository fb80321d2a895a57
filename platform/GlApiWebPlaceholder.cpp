// Stand-in for the WebGL backend until it lands: every entry does nothing, so the page runs
// and shows a black canvas.
#include "platform/GlApi.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

GlTable gl;
const char* const gluLibraryNames[] = {nullptr};

namespace {

template <typename R> R Nothing() {
    return R();
}

#define OSTREL_NO_OP(ret, name, params, args)                                                      \
    ret NoOp_##name params {                                                                       \
        return Nothing<ret>();                                                                     \
    }
OSTREL_GL_FUNCTIONS(OSTREL_NO_OP)
OSTREL_GLU_FUNCTIONS(OSTREL_NO_OP)
#undef OSTREL_NO_OP

} // namespace

bool BindGlTable(GlLookup, std::string&) {
#define OSTREL_BIND_NO_OP(ret, name, params, args) gl.name = NoOp_##name;
    OSTREL_GL_FUNCTIONS(OSTREL_BIND_NO_OP)
    OSTREL_GLU_FUNCTIONS(OSTREL_BIND_NO_OP)
#undef OSTREL_BIND_NO_OP
    return true;
}

void UnbindGlTable() {
    gl = GlTable{};
}

void WebGlBackendContextCreated() {}
