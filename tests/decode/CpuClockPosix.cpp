/*
 * Joins the seconds and nanoseconds of the process's CPU clock into milliseconds.
 */
#include "CpuClock.h"

#include <ctime>

double CpuClockMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
