#include "capture/StopSignal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void Stop(int signal) {
    stopSignal = signal;
}

} // namespace

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = Stop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Set even where the caller ignored them: a script's background job starts with SIGINT
    // ignored, and kill -INT must still stop it cleanly.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // An inherited mask could hold them back for the whole run.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

int StopSignal() {
    return stopSignal;
}
