#include "app/cli/stop_signals.h"

#include <unistd.h>

#include <csignal>

#include "platform/file/safe_replace.h"

namespace kelvara::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignals = 0;

void onStopSignal(int) {
    if (stopSignals != 0) {
        abandonReplacement();
        _exit(kExitStopped);
    }
    stopSignals = 1;
}

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // One handler for all three: a SIGTERM during the handling of a SIGINT
    // waits until the first has set the flag, so it counts as the second.
    for (const int signal : kStopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
}

bool stopSignalled() {
    return stopSignals != 0;
}

}  // namespace kelvara::cli
