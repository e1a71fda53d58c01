/*
 * Runs posted callbacks one at a time, in posting order, on a single thread. run() takes an item
 * out under mutex_ and calls it with the lock released, so busy_ and running_ stand for the item
 * that has left the queue but is not finished.
 */
#include "platform/midi/service/delivery_thread.h"

#include <algorithm>
#include <utility>

namespace kelvara::midi {

DeliveryThread::DeliveryThread() : thread_([this] { run(); }) {}

DeliveryThread::~DeliveryThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeliveryThread::post(std::uintptr_t owner, std::function<void()> deliver) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({owner, std::move(deliver)});
    }
    wake_.notify_one();
}

// The caller holds mutex_. The queue alone would miss the item now running.
bool DeliveryThread::ownerPending(std::uintptr_t owner) const {
    return (busy_ && running_ == owner) ||
           std::any_of(queue_.begin(), queue_.end(),
                       [owner](const Item& item) { return item.owner == owner; });
}

void DeliveryThread::waitDelivered(std::uintptr_t owner) {
    if (onThisThread()) {
        return;
    }
    std::unique_lock lock(mutex_);
    delivered_.wait(lock, [&] { return !ownerPending(owner); });
}

void DeliveryThread::waitIdle() {
    if (onThisThread()) {
        return;
    }
    std::unique_lock lock(mutex_);
    delivered_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void DeliveryThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Tests the queue, not stopping_, so that items left at shutdown still run.
        if (queue_.empty()) {
            return;  // stopping, and everything has been delivered
        }
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        running_ = item.owner;
        lock.unlock();
        item.deliver();
        lock.lock();
        busy_ = false;
        // All are woken, as each waiter may wait for a different owner.
        delivered_.notify_all();
    }
}

}  // namespace kelvara::midi
