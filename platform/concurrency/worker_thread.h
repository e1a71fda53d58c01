// A thread of its own that runs jobs one at a time, in the order they were
// posted, holding no lock while a job runs: a job may post more, or call
// back into whoever posted it. The MIDI service delivers its notifications
// from one, and so does the tests' scripted service.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvara::platform {

class WorkerThread {
  public:
    // Tags a job for waitDone() (the MIDI service: a device's handle); 0 for
    // a job that no one waits for by name.
    using Owner = std::uintptr_t;

    WorkerThread();
    ~WorkerThread();  // runs what is queued, then ends the thread

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues a job and returns at once.
    void post(std::function<void()> job, Owner owner = 0);

    // Queues a job without waking the thread: for a caller that calls
    // runQueuedHere() next, once it holds no lock the jobs may take.
    void queue(std::function<void()> job, Owner owner = 0);
    // Runs what is queued on the calling thread, in order, as the thread
    // would, until nothing is left; returns at once while another thread
    // runs jobs (it takes these too). Saves a wake-up of the thread where
    // the caller is a thread that may run them (the MIDI service: a
    // driver's own thread). One runner at a time: jobs never overlap.
    void runQueuedHere();

    // Queues a job and returns once it, and everything queued before it, has
    // run. On the worker thread itself the job runs at once: a job that asks
    // for another would otherwise wait for itself.
    void run(std::function<void()> job);

    // Blocks until no job of `owner` is queued or running.
    void waitDone(Owner owner);

    // Blocks until nothing is queued or running.
    void waitIdle();

    // The two waits return at once on the worker thread: it cannot wait for
    // itself.
    bool onThisThread() const {
        const std::thread::id self = std::this_thread::get_id();
        return self == thread_.get_id() || self == runner_.load(std::memory_order_relaxed);
    }

  private:
    struct Job {
        Owner owner;
        std::function<void()> work;
    };

    std::uint64_t enqueue(std::function<void()> job, Owner owner, bool wake = true);
    bool ownerPending(Owner owner) const;
    // Runs queued jobs until none is left; with the lock held (released
    // while a job runs) and busy_ set by the caller.
    void runJobs(std::unique_lock<std::mutex>& lock);
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;      // a job was queued, or stopping
    std::condition_variable finished_;  // a job has run
    std::deque<Job> queue_;
    bool busy_ = false;  // a thread runs jobs: ours or one in runQueuedHere()
    // The thread in runQueuedHere() while it runs jobs (written by it alone,
    // so that it can tell itself apart), or none.
    std::atomic<std::thread::id> runner_{};
    Owner running_ = 0;            // owner of the job running, while busy_
    std::uint64_t posted_ = 0;     // jobs queued so far
    std::uint64_t completed_ = 0;  // jobs run so far; they run in order
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace kelvara::platform
