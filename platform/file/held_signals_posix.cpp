#include "platform/file/held_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <vector>

namespace kelvara::platform {

namespace {

// The hold as one word, so that a handler on any thread and the thread that
// holds agree on it without a lock: whether a hold is in place, whether a
// signal is taking its action now, and the first signal held.
constexpr int kHolding = 1;
constexpr int kActing = 2;
constexpr int kSignalShift = 8;
std::atomic<int> state{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Whether a StandingSignalHold keeps the handlers in place.
std::atomic<bool> standing{false};

// The signals whose handlers were taken over, with their earlier action.
struct TakenOver {
    int signal;
    struct sigaction earlier;
};
std::vector<TakenOver>& takenOver() {
    static std::vector<TakenOver> taken;
    return taken;
}

// The earlier action of a signal taken over back in place: async-signal-safe,
// the list does not change while handlers are in place.
void restoreEarlierAction(int signal) {
    for (const TakenOver& t : takenOver()) {
        if (t.signal == signal) {
            sigaction(signal, &t.earlier, nullptr);
        }
    }
}

// The signal's default action, now that nothing is left half done; through
// another thread when this one blocks it (the writer's thread blocks them
// all).
void actNow(int signal) {
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    if (sigismember(&blocked, signal) == 1) {
        kill(getpid(), signal);
    } else {
        raise(signal);
    }
}

void hold(int signal) {
    int s = state.load();
    for (;;) {
        if ((s & kActing) != 0) {
            return;  // another signal is ending the process already
        }
        if ((s & kHolding) != 0) {
            if ((s >> kSignalShift) != 0 ||
                state.compare_exchange_weak(s, s | (signal << kSignalShift))) {
                return;  // the first one held is the one raised again
            }
            continue;
        }
        // No file being put in place (handlers standing between holds): the
        // signal does now what it would have done without them. It is
        // blocked while this handler runs, and acts when it returns.
        if (state.compare_exchange_weak(s, kActing)) {
            restoreEarlierAction(signal);
            raise(signal);
            return;
        }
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

void installHandlers() {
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

void restoreHandlers() {
    for (const TakenOver& t : takenOver()) {
        sigaction(t.signal, &t.earlier, nullptr);
    }
}

// Ends a hold: the first signal held, if any, takes its default action.
void release() {
    const int s = state.exchange(0);
    const int signal = s >> kSignalShift;
    if (signal == 0 || signal == SIGXFSZ) {
        return;
    }
    state = kActing;
    restoreEarlierAction(signal);
    actNow(signal);
}

}  // namespace

HeldSignals::HeldSignals() {
    if (standing) {
        int expected = 0;
        while (!state.compare_exchange_weak(expected, kHolding)) {
            if ((expected & kHolding) != 0) {
                return;  // an inner hold
            }
            if ((expected & kActing) != 0) {
                // A signal is ending the process: nothing new is begun.
                for (;;) {
                    pause();
                }
            }
            expected = 0;
        }
        outermost_ = true;
        return;
    }
    int expected = 0;
    if (!state.compare_exchange_strong(expected, kHolding)) {
        return;
    }
    outermost_ = true;
    installHandlers();
}

HeldSignals::~HeldSignals() {
    if (!outermost_) {
        return;
    }
    if (!standing) {
        restoreHandlers();
    }
    release();
}

StandingSignalHold::StandingSignalHold() {
    state = 0;
    installHandlers();
    standing = true;
}

StandingSignalHold::~StandingSignalHold() {
    standing = false;
    restoreHandlers();
    takenOver().clear();
}

void blockCatchableSignalsInThisThread() {
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
        sigdelset(&signals, fault);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace kelvara::platform
