// A clock whose time moves only when asked: by advance(), by sleep() and by a
// wait that nothing ends early. Scheduled actions run on the thread that moves
// time, at their due moment, in order; a wait of seconds takes microseconds
// and happens the same way every time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock/clock.h"

namespace kelvara::platform {

class VirtualClock final : public Clock {
  public:
    // Start near 2^32 to see the tick count wrap.
    explicit VirtualClock(std::uint32_t startTick = 0);

    // Moves time ms forward, running every action that falls due on the way,
    // each at its own moment.
    void advance(std::uint32_t ms);

    // The process stands still for ms (stopped, as by Ctrl-Z): time jumps
    // ms ahead at once and the stall is counted; the actions due meanwhile
    // run only afterwards, in order, as a stopped process reads what the
    // kernel kept for it once it runs again. From a scheduled action too.
    void stall(std::uint32_t ms);
    std::uint32_t stallCount() override;

    // The hook is called, with no lock held, before every decision to move
    // time, so that work in flight on other threads finishes first (for
    // instance a service's notifications). Null removes it.
    void setSettleHook(std::function<void()> hook) override;

    std::uint32_t now() const;

    std::uint32_t tickCount() override;
    void sleep(std::uint32_t ms) override;  // advance(ms)
    // Never blocks on `cv`: between checks of `ready` it moves time to the next
    // scheduled action (and runs it), or to the deadline when none is due
    // before it, and then returns.
    void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
                 const std::function<bool()>& ready) override;
    TimerId schedule(std::uint32_t delayMs, std::function<void()> action) override;
    void cancel(TimerId id) override;

  private:
    // Time is kept as 64-bit milliseconds since the start, so that ordering
    // survives the wrap of the 32-bit tick count.
    using Key = std::pair<std::uint64_t, TimerId>;

    void settle();
    std::uint64_t deadlineIn(std::uint32_t ms) const;
    // Moves time to the earliest action due by `limit` and runs every action
    // due at that moment; false (time moved to `limit`) when none is due.
    bool runNextDueBy(std::uint64_t limit);

    mutable std::mutex mutex_;
    std::condition_variable actionEnded_;
    const std::uint32_t startTick_;
    std::uint64_t elapsed_ = 0;
    std::uint32_t stalls_ = 0;
    std::map<Key, std::function<void()>> pending_;
    std::map<TimerId, std::thread::id> running_;
    TimerId lastId_ = 0;
    std::function<void()> settleHook_;
};

}  // namespace kelvara::platform
