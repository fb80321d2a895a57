// Under node: the process's user time as node counts it (WebAssembly runs on its main thread).
#include "CpuClock.h"

#include <emscripten.h>

EM_JS(double, NodeUserMilliseconds, (), { return process.cpuUsage().user / 1000; });

double CpuClockMilliseconds() {
    return NodeUserMilliseconds();
}
