// The processor time this process has used, in milliseconds: what the timing tool compares, so
// that other work on a shared machine weighs less than in wall time.
#pragma once

double CpuClockMilliseconds();
