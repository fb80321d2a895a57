#include "capture/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void Stop(int signal) {
    stopSignal = signal;
}

} // namespace

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = Stop;
    // No SA_RESTART: a blocking read or write returns EINTR, so the caller sees the stop now
    // rather than when the child next writes.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    // Set even where the caller ignored them: a script's background job starts with SIGINT
    // ignored, and kill -INT must still stop it cleanly. SIGHUP: the terminal closed.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stops, signal);
    }
    // An inherited mask could hold them back for the whole run.
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

int StopSignal() {
    return stopSignal;
}
