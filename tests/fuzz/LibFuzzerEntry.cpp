// libFuzzer's entry for one target, named by OSTREL_FUZZ_TARGET when compiled.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return OSTREL_FUZZ_TARGET(data, size);
}
