/*
 * Fills the shared gl table with stubs generated from each entry's own function type; destruction
 * copies the saved table back, so nested instances must end in reverse order.
 */
#include "nullgl/NullGl.h"

#include <cstdint>
#include <type_traits>

namespace {

template <typename F> struct NullFor;
template <typename R, typename... A> struct NullFor<R(APIENTRY*)(A...)> {
    static R APIENTRY Call(A...) {
        // Non-null passes a caller's null check, but must not be dereferenced.
        if constexpr (std::is_pointer_v<R>)
            return reinterpret_cast<R>(static_cast<uintptr_t>(0x1000)); // a fake quadric
        else if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

} // namespace

NullGl::NullGl() : previous(gl) {
#define OSTREL_NULL_INSTALL(ret, name, params, args) gl.name = &NullFor<decltype(gl.name)>::Call;
    OSTREL_GL_FUNCTIONS(OSTREL_NULL_INSTALL)
    OSTREL_GLU_FUNCTIONS(OSTREL_NULL_INSTALL)
#undef OSTREL_NULL_INSTALL
}

NullGl::~NullGl() {
    gl = previous;
}
