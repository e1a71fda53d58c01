// The context the service's notifications run in: one thread of the
// service's own that calls the owners' callbacks in the order they were
// posted, never holding a lock of the service, so that a callback may call
// back into the service (unprepare a header, for instance).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvara::midi {

class DeliveryThread {
  public:
    DeliveryThread();
    ~DeliveryThread();  // delivers what is queued, then ends the thread

    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // `owner` tags the notification for waitDelivered (a device's handle).
    void post(std::uintptr_t owner, std::function<void()> deliver);

    // Blocks until no notification of `owner` is queued or running. On the
    // notification thread itself it returns at once (it cannot wait for itself).
    void waitDelivered(std::uintptr_t owner);

    // Blocks until nothing is queued or running (same exception).
    void waitIdle();

    bool onThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Item {
        std::uintptr_t owner;
        std::function<void()> deliver;
    };

    void run();
    bool ownerPending(std::uintptr_t owner) const;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable delivered_;
    std::deque<Item> queue_;
    std::uintptr_t running_ = 0;  // owner of the notification being delivered
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace kelvara::midi
