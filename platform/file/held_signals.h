// Holding back the signals that would end the process in the middle of a
// few steps that must not be cut short (a file put in place, its temporary
// file removed), whichever thread they are delivered to.
#pragma once

namespace kelvara::platform {

// While an object lives, every catchable signal whose action is the default
// one and ends the process (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
// SIGPWR, SIGSTKFLT and the real-time signals) is caught and held instead;
// the first one held is raised again, with its default action, when the
// object goes, after the caller's clean-up. Signals that the program
// handles or ignores are left alone, and so are those that report a fault
// of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT), which cannot wait. SIGXFSZ is not raised again: it is sent for
// a write past the file size limit, and that write fails, which the caller
// reports.
//
// One object at a time in the process; an inner one does nothing. Inside a
// StandingSignalHold an object makes no system call at all.
//
// On Windows, whose console stops a program on a thread of its own rather
// than by a signal, an object holds a lock instead, which that thread takes
// before it ends the process (abandonReplacement waits for it); the other
// two here do nothing there.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    bool outermost_ = false;
};

// For a thread that holds signals again and again (a writer of one file after
// the other): the handlers are put in place once, for the object's life,
// instead of once for every HeldSignals. A signal that comes while no
// HeldSignals lives takes its default action at once, as without the object;
// one that comes while a HeldSignals lives waits for it, as above.
//
// One at a time in the process, and no HeldSignals alive when it is made or
// goes.
class StandingSignalHold {
  public:
    StandingSignalHold();
    ~StandingSignalHold();
    StandingSignalHold(const StandingSignalHold&) = delete;
    StandingSignalHold& operator=(const StandingSignalHold&) = delete;
};

// Blocks, in the calling thread only and for its life, every signal that a
// handler may catch except those that report a fault of the program: the
// kernel then hands the process's signals to its other threads. For a thread
// whose steps a handler elsewhere may wait for (abandonReplacement).
void blockCatchableSignalsInThisThread();

}  // namespace kelvara::platform
