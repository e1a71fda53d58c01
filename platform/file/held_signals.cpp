#include "platform/file/held_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <vector>

namespace {

// Written by the handler, on whatever thread the signal came to.
volatile std::sig_atomic_t heldSignal = 0;
std::atomic<bool> holding{false};

// The signals a HeldSignals object took over, with their earlier action.
struct TakenOver {
    int signal;
    struct sigaction earlier;
};
std::vector<TakenOver>& takenOver() {
    static std::vector<TakenOver> taken;
    return taken;
}

void hold(int signal) {
    if (heldSignal == 0) {
        heldSignal = signal;
    }
}

std::vector<int> terminatingSignals() {
    std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

}  // namespace

HeldSignals::HeldSignals() {
    if (holding.exchange(true)) {
        return;
    }
    outermost_ = true;
    heldSignal = 0;
    // Allocated before any handler is in place.
    static const std::vector<int> signals = terminatingSignals();
    std::vector<TakenOver>& taken = takenOver();
    taken.clear();
    taken.reserve(signals.size());

    struct sigaction holder {};
    holder.sa_handler = hold;
    sigfillset(&holder.sa_mask);
    // System calls the signal interrupts go on: the steps it waits for are
    // the ones it interrupted.
    holder.sa_flags = SA_RESTART;
    for (const int signal : signals) {
        struct sigaction earlier {};
        if (sigaction(signal, nullptr, &earlier) != 0 || earlier.sa_handler != SIG_DFL ||
            (earlier.sa_flags & SA_SIGINFO) != 0) {
            continue;  // handled or ignored by the program: left as it is
        }
        if (sigaction(signal, &holder, nullptr) == 0) {
            taken.push_back({signal, earlier});
        }
    }
}

HeldSignals::~HeldSignals() {
    if (!outermost_) {
        return;
    }
    for (const TakenOver& t : takenOver()) {
        sigaction(t.signal, &t.earlier, nullptr);
    }
    const int signal = heldSignal;
    heldSignal = 0;
    holding = false;
    if (signal != 0 && signal != SIGXFSZ) {
        // Its default action, now that nothing is left half done; through
        // another thread when this one blocks it.
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        if (sigismember(&blocked, signal) == 1) {
            kill(getpid(), signal);
        } else {
            raise(signal);
        }
    }
}
