// Where the current function was called from, for reports that name the failing call.
#pragma once

// Always inlined, so it reads the return address of the function that calls it.
[[gnu::always_inline]] inline const void* CallerAddress() {
    return __builtin_return_address(0);
}
