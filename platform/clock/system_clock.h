// The clock of the running system: the steady clock for time and sleeping,
// and a timer thread of its own for scheduled actions.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock/clock.h"

namespace kelvara::platform {

class SystemClock final : public Clock {
  public:
    SystemClock() = default;
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    std::uint32_t tickCount() override;
    void sleep(std::uint32_t ms) override;
    void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
                 const std::function<bool()>& ready) override;
    TimerId schedule(std::uint32_t delayMs, std::function<void()> action) override;
    void cancel(TimerId id) override;
    std::uint32_t stallCount() override { return stalls_.load(); }

  private:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Ordered by due time, then by id, which grows with every schedule: so
    // actions due together run in the order they were scheduled.
    using Key = std::pair<TimePoint, TimerId>;

    void runTimers();
    // Counts a stall when a wait or sleep of `asked` that began at `since`
    // ends well past its time.
    void noteOversleep(TimePoint since, std::chrono::milliseconds asked);

    std::mutex mutex_;
    std::condition_variable changed_;      // a timer was added, or stop
    std::condition_variable actionEnded_;  // the running action returned
    std::map<Key, std::function<void()>> pending_;
    TimerId lastId_ = 0;
    TimerId running_ = 0;  // 0: none
    bool stopping_ = false;
    std::thread timerThread_;  // started by the first schedule()
    std::atomic<std::uint32_t> stalls_{0};
};

}  // namespace kelvara::platform
