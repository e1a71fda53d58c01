// The thread a test service delivers its notifications from, never the
// caller's own. Jobs run one at a time, in the order posted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvara::midi {

class NotificationThread {
  public:
    NotificationThread();
    ~NotificationThread();  // runs what was posted, then ends
    NotificationThread(const NotificationThread&) = delete;
    NotificationThread& operator=(const NotificationThread&) = delete;

    // Queues a job and returns at once.
    void post(std::function<void()> job);
    // Queues a job and returns once it (and everything before it) has run.
    void run(std::function<void()> job);
    // Returns once every job posted so far has run. From the thread itself it
    // returns at once.
    void waitIdle();

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    std::uint64_t enqueue(std::function<void()> job);
    void waitFor(std::uint64_t sequence);
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    std::uint64_t posted_ = 0;
    std::uint64_t finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kelvara::midi
