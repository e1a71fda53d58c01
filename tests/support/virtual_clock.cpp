/*
 * Keeps time as a number that moves only through calls, with pending actions in a map ordered by
 * due moment, then by id. advance() and waitFor() both loop over settling work on other threads
 * and runNextDueBy(), which runs the next due moment or moves time to the limit. Actions and the
 * settle hook run with the clock's mutex released, so they may call back into the clock.
 */
#include "tests/support/virtual_clock.h"

#include <algorithm>

namespace kelvara::platform {

VirtualClock::VirtualClock(std::uint32_t startTick) : startTick_(startTick) {}

void VirtualClock::setSettleHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    settleHook_ = std::move(hook);
}

std::uint32_t VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    // The sum is cut to 32 bits and wraps: from a start of 4294967290, 10 ms later reads 4.
    return static_cast<std::uint32_t>(startTick_ + elapsed_);
}

std::uint32_t VirtualClock::tickCount() {
    return now();
}

void VirtualClock::sleep(std::uint32_t ms) {
    advance(ms);
}

// With actions due at 10 and 30, advancing 25 ms from 0 runs the first at 10, then stops at 25 and
// leaves the second pending.
void VirtualClock::advance(std::uint32_t ms) {
    const std::uint64_t target = deadlineIn(ms);
    do {
        settle();
    } while (runNextDueBy(target));
}

void VirtualClock::stall(std::uint32_t ms) {
    std::lock_guard lock(mutex_);
    elapsed_ += ms;
    ++stalls_;
}

std::uint32_t VirtualClock::stallCount() {
    std::lock_guard lock(mutex_);
    return stalls_;
}

void VirtualClock::waitFor(std::condition_variable&, std::unique_lock<std::mutex>& lock,
                           std::uint32_t ms, const std::function<bool()>& ready) {
    const std::uint64_t deadline = deadlineIn(ms);
    // Released because the hook and the actions may need the caller's lock to make ready() true;
    // it is held again for each check and on return.
    lock.unlock();
    for (;;) {
        settle();
        lock.lock();
        if (ready()) {
            return;
        }
        lock.unlock();
        if (!runNextDueBy(deadline)) {
            lock.lock();
            return;
        }
    }
}

Clock::TimerId VirtualClock::schedule(std::uint32_t delayMs, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    const TimerId id = ++lastId_;
    pending_.emplace(Key{elapsed_ + delayMs, id}, std::move(action));
    return id;
}

void VirtualClock::cancel(TimerId id) {
    std::unique_lock lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->first.second == id) {
            pending_.erase(it);
            return;
        }
    }
    // Wait for an action running on another thread; one that cancels itself
    // (or is cancelled by an action it ran) must not wait for itself.
    actionEnded_.wait(lock, [&] {
        const auto it = running_.find(id);
        return it == running_.end() || it->second == std::this_thread::get_id();
    });
}

void VirtualClock::settle() {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        hook = settleHook_;
    }
    if (hook) {
        hook();
    }
}

std::uint64_t VirtualClock::deadlineIn(std::uint32_t ms) const {
    std::lock_guard lock(mutex_);
    return elapsed_ + ms;
}

bool VirtualClock::runNextDueBy(std::uint64_t limit) {
    std::unique_lock lock(mutex_);
    if (pending_.empty() || pending_.begin()->first.first > limit) {
        elapsed_ = std::max(elapsed_, limit);
        return false;
    }
    const std::uint64_t moment = pending_.begin()->first.first;
    // After a stall the due moment can lie in the past: due at 10 with time at 50, the action runs
    // at 50 and time does not go back.
    elapsed_ = std::max(elapsed_, moment);
    // Actions that schedule more at this same moment run after it, in turn.
    while (!pending_.empty() && pending_.begin()->first.first <= moment) {
        const auto first = pending_.begin();
        const TimerId id = first->first.second;
        std::function<void()> action = std::move(first->second);
        pending_.erase(first);
        // Entered before the mutex is released, so cancel() finds the action either in pending_ or
        // here and can wait for its end.
        running_.emplace(id, std::this_thread::get_id());
        lock.unlock();
        action();
        lock.lock();
        running_.erase(id);
        actionEnded_.notify_all();
    }
    return true;
}

}  // namespace kelvara::platform
