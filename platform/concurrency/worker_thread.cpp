/*
 * Jobs enter one queue through enqueue() and leave it in runJobs(), driven either by the thread's
 * own loop() or by a caller in runQueuedHere(). busy_, guarded by mutex_, admits one of the two at
 * a time. Waiters sleep on finished_ and check their condition again after each job.
 */
#include "platform/concurrency/worker_thread.h"

#include <algorithm>
#include <utility>

namespace kelvara::platform {

WorkerThread::WorkerThread() : thread_([this] { loop(); }) {}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WorkerThread::post(std::function<void()> job, Owner owner) {
    enqueue(std::move(job), owner);
}

void WorkerThread::queue(std::function<void()> job, Owner owner) {
    enqueue(std::move(job), owner, false);
}

void WorkerThread::runQueuedHere() {
    std::unique_lock lock(mutex_);
    // A current runner checks the queue again after each job, so it takes what is queued now.
    if (busy_ || queue_.empty())
        return;
    busy_ = true;
    runner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    runJobs(lock);
    runner_.store(std::thread::id(), std::memory_order_relaxed);
    busy_ = false;
    // Jobs posted meanwhile were run above; the thread need not look,
    // unless it is to end.
    finished_.notify_all();
    // The destructor's notify may have come while busy_ was set, when the loop's wait goes back to
    // sleep; without this one its join could hang.
    if (stopping_)
        wake_.notify_one();
}

void WorkerThread::run(std::function<void()> job) {
    if (onThisThread()) {
        job();
        return;
    }
    const std::uint64_t sequence = enqueue(std::move(job), 0);
    std::unique_lock lock(mutex_);
    // At least, not equal: later jobs may have run before this thread wakes.
    finished_.wait(lock, [&] { return completed_ >= sequence; });
}

void WorkerThread::waitDone(Owner owner) {
    if (onThisThread()) {
        return;
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return !ownerPending(owner); });
}

void WorkerThread::waitIdle() {
    if (onThisThread()) {
        return;
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

std::uint64_t WorkerThread::enqueue(std::function<void()> job, Owner owner, bool wake) {
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({owner, std::move(job)});
        sequence = ++posted_;
    }
    if (wake)
        wake_.notify_one();
    return sequence;
}

bool WorkerThread::ownerPending(Owner owner) const {
    // running_ keeps its last owner after the job ends, so it counts only while busy_.
    return (busy_ && running_ == owner) ||
           std::any_of(queue_.begin(), queue_.end(),
                       [owner](const Job& job) { return job.owner == owner; });
}

void WorkerThread::runJobs(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty()) {
        // Moved out first, since the deque may change while the lock is released.
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = job.owner;
        lock.unlock();
        job.work();
        lock.lock();
        ++completed_;
        finished_.notify_all();
    }
}

void WorkerThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // While another thread runs jobs it takes those queued meanwhile too.
        wake_.wait(lock, [&] { return !busy_ && (stopping_ || !queue_.empty()); });
        if (queue_.empty()) {
            return;  // stopping, and everything queued has run
        }
        busy_ = true;
        runJobs(lock);
        busy_ = false;
        // runJobs() notified with busy_ still set; waitIdle() and waitDone() need this wake-up to
        // see it cleared.
        finished_.notify_all();
    }
}

}  // namespace kelvara::platform
