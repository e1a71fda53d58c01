#include "platform/clock/system_clock.h"

namespace kelvara::platform {
namespace {

// A wait that ends this much later than asked was not a busy machine's
// late wake-up: the process could not run meanwhile.
constexpr std::chrono::milliseconds kStallMs{100};

}  // namespace

SystemClock::~SystemClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (timerThread_.joinable()) {
        timerThread_.join();
    }
}

std::uint32_t SystemClock::tickCount() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    // Truncation to 32 bits is the wrap every user of the tick count expects.
    return static_cast<std::uint32_t>(ms);
}

void SystemClock::sleep(std::uint32_t ms) {
    const TimePoint since = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    noteOversleep(since, std::chrono::milliseconds(ms));
}

void SystemClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          std::uint32_t ms, const std::function<bool()>& ready) {
    const TimePoint since = std::chrono::steady_clock::now();
    cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
    noteOversleep(since, std::chrono::milliseconds(ms));
}

void SystemClock::noteOversleep(TimePoint since, std::chrono::milliseconds asked) {
    if (std::chrono::steady_clock::now() - since > asked + kStallMs) {
        stalls_.fetch_add(1);
    }
}

Clock::TimerId SystemClock::schedule(std::uint32_t delayMs, std::function<void()> action) {
    const TimePoint due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    std::lock_guard lock(mutex_);
    const TimerId id = ++lastId_;
    if (stopping_) {
        return id;  // the process is ending; the action would never run anyway
    }
    pending_.emplace(Key{due, id}, std::move(action));
    if (!timerThread_.joinable()) {
        timerThread_ = std::thread([this] { runTimers(); });
    }
    changed_.notify_all();
    return id;
}

void SystemClock::cancel(TimerId id) {
    std::unique_lock lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->first.second == id) {
            pending_.erase(it);
            return;
        }
    }
    // An action that cancels itself must not wait for its own end.
    if (std::this_thread::get_id() == timerThread_.get_id()) {
        return;
    }
    actionEnded_.wait(lock, [&] { return running_ != id; });
}

void SystemClock::runTimers() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto first = pending_.begin();
        if (first->first.first > std::chrono::steady_clock::now()) {
            // A copy: wait_until reads its time point again as it wakes, and a
            // cancel() meanwhile may have erased the entry it lives in.
            const TimePoint due = first->first.first;
            changed_.wait_until(lock, due);
            continue;
        }
        std::function<void()> action = std::move(first->second);
        running_ = first->first.second;
        pending_.erase(first);
        lock.unlock();
        action();
        lock.lock();
        running_ = 0;
        actionEnded_.notify_all();
    }
}

}  // namespace kelvara::platform
