/*
 * Runs queued jobs on one worker thread and lets callers wait for them by number. enqueue numbers
 * each job, loop counts those finished, and waitFor sleeps until the count reaches the job's
 * number. mutex_ guards all of this state, and changed_ signals every change to it.
 */
#include "tests/support/notification_thread.h"

#include <utility>

namespace kelvara::midi {

// thread_ is declared last, so loop starts with the other members already built.
NotificationThread::NotificationThread() : thread_([this] { loop(); }) {}

NotificationThread::~NotificationThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void NotificationThread::post(std::function<void()> job) {
    enqueue(std::move(job));
}

void NotificationThread::run(std::function<void()> job) {
    if (isCurrent()) {
        job();  // a job that asks for another would otherwise wait for itself
        return;
    }
    waitFor(enqueue(std::move(job)));
}

void NotificationThread::waitIdle() {
    if (isCurrent()) {
        return;
    }
    std::uint64_t last = 0;
    {
        std::lock_guard lock(mutex_);
        last = posted_;
    }
    waitFor(last);
}

std::uint64_t NotificationThread::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // Wakes everyone: waiters in waitFor share changed_ with loop and could take a single wake-up.
    changed_.notify_all();
    return ++posted_;
}

void NotificationThread::waitFor(std::uint64_t sequence) {
    std::unique_lock lock(mutex_);
    // Jobs finish in order, so once finished_ is 3, jobs 1 to 3 have run.
    changed_.wait(lock, [&] { return finished_ >= sequence; });
}

void NotificationThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, and nothing left to deliver
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked, so that the job itself may post more.
        lock.unlock();
        job();
        lock.lock();
        ++finished_;
        changed_.notify_all();
    }
}

}  // namespace kelvara::midi
