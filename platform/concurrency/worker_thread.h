// A thread of its own that runs jobs one at a time, in the order they were
// posted, holding no lock while a job runs: a job may post more, or call
// back into whoever posted it. The MIDI service delivers its notifications
// from one, and so does the tests' scripted service.
#pragma once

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
    bool onThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Job {
        Owner owner;
        std::function<void()> work;
    };

    std::uint64_t enqueue(std::function<void()> job, Owner owner);
    bool ownerPending(Owner owner) const;
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;      // a job was queued, or stopping
    std::condition_variable finished_;  // a job has run
    std::deque<Job> queue_;
    bool busy_ = false;
    Owner running_ = 0;            // owner of the job running, while busy_
    std::uint64_t posted_ = 0;     // jobs queued so far
    std::uint64_t completed_ = 0;  // jobs run so far; they run in order
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace kelvara::platform
