// The sending side that the drivers share: a message given to send() with
// what to run once it has gone out, and the thread that sends them, started
// by an open and told to stop, woken and joined by the close (which drops
// what was left). How a message goes out, and how the thread is woken, is
// each driver's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace kelvara::midi {

struct OutgoingMessage {
    std::vector<std::uint8_t> bytes;
    std::function<void()> sent;  // once it has gone out; may be empty
};

class SendingThread {
  public:
    SendingThread() = default;
    ~SendingThread() {
        stop([] {});
    }

    SendingThread(const SendingThread&) = delete;
    SendingThread& operator=(const SendingThread&) = delete;

    // Runs `loop` on a thread of its own; it returns once stopping() is true.
    void start(std::function<void()> loop) {
        stop_.store(false);
        thread_ = std::thread(std::move(loop));
    }
    // Tells the loop to stop, wakes it with `wake`, and waits until it ended.
    template <typename Wake>
    void stop(Wake wake) {
        if (!thread_.joinable())
            return;
        stop_.store(true);
        wake();
        thread_.join();
    }
    // From the loop: its close has come.
    bool stopping() const { return stop_.load(); }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kelvara::midi
