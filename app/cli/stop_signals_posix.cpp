#include "app/cli/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "app/cli/progress_line.h"
#include "platform/file/safe_replace.h"

namespace kelvara::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The kernel hands a process's signal to any of its threads that does not
// block it, the MIDI service's own included, and the run's thread reads the
// flag: an atomic, not a volatile, and lock-free, so the handler may use it.
std::atomic<int> stopSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int) {
    // Two signals handled at once on two threads: exactly one sees 0.
    if (stopSignals.exchange(1) != 0) {
        platform::abandonReplacement();
        endProgressAtOnce();
        _exit(kExitStopped);
    }
}

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // One handler for all three: on one thread, a SIGTERM during the handling
    // of a SIGINT waits until the first has set the flag, so it counts as the
    // second; on two threads, the exchange decides.
    for (const int signal : kStopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
}

bool stopSignalled() {
    return stopSignals.load() != 0;
}

}  // namespace kelvara::cli
