// Time for the MIDI layer and the ports: GetTickCount, Sleep, and a wait that
// a notification can end early. Everything goes through one clock, which a
// test can replace by a clock of its own (one whose time moves only when the
// test says), so that waits of seconds run in microseconds and in the same
// order every time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kelvara::platform {

class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; wraps to 0 after 2^32.
    virtual std::uint32_t tickCount() = 0;

    // Suspends the calling thread for about ms milliseconds.
    virtual void sleep(std::uint32_t ms) = 0;

    // Called with `lock` held; returns with it held. Waits until `ready()` is
    // true (checked under the lock, re-checked after every notify of `cv`) or
    // ms milliseconds have passed, whichever comes first.
    virtual void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         std::uint32_t ms, const std::function<bool()>& ready) = 0;

    // Runs `action` once, delayMs from now, on a context of the clock's own
    // (the real clock: a timer thread; the virtual clock: the thread whose
    // sleep or wait moves time past the due moment). Actions due at the same
    // moment run in the order they were scheduled. The returned value
    // cancels the action when it has not yet run (see cancel()).
    using TimerId = std::uint64_t;
    virtual TimerId schedule(std::uint32_t delayMs, std::function<void()> action) = 0;

    // Cancels a scheduled action; waits for it to finish if it is running
    // on another thread. Unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // How many times the process has been seen standing still: a wait or a
    // sleep that came back far later than it asked to, because the process
    // was stopped (Ctrl-Z, SIGSTOP) or the machine suspended or starved it.
    // A deadline may pass while nothing here can run; a wait that sees this
    // count change gives the other end its whole time again from then (see
    // WaitTime), since the stall was ours, not the other end's silence.
    virtual std::uint32_t stallCount() = 0;

    // Work in flight on other threads (a MIDI service's notifications) that
    // should finish before the clock itself decides to move time: a clock
    // whose time moves only when asked calls `settle` first, so that what
    // follows runs the same way every time. The system clock's time moves by
    // itself; it ignores this. Null removes it.
    virtual void setSettleHook(std::function<void()> settle) { static_cast<void>(settle); }
};

// The current clock: the system's steady clock unless a test installed one.
Clock& clock();

// The same, shared: whoever schedules on a clock for longer than a call
// holds it this way, so that the clock outlives what is scheduled on it
// (the system clock too, at the end of the process).
std::shared_ptr<Clock> sharedClock();

// Replaces the current clock; null restores the system clock.
void installClock(std::shared_ptr<Clock> clock);

}  // namespace kelvara::platform

// The current clock's time in milliseconds (32 bits wide, so it wraps after
// about 49.7 days: compare times by their difference), and a sleep on it.
// Every wait and time-out counts with these, so that a test's virtual clock
// drives them all.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);
