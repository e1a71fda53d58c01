// Closing a JACK client asks the server and waits for its answer, and a
// server can leave that answer out. After the process was stopped for a
// while (SIGSTOP or Ctrl-Z, then SIGCONT), jackd read the stopped client's
// requests out of step ("Unknown request", "CheckSize error", "CheckRead
// error" in its log), dropped the client without its shutdown callback, and
// answered its close 3 to 80 s later or not at all (measured on jackd2
// 1.9.21, 6 runs in 10). So a close runs on a thread of its own that owns
// the client and everything its callbacks reach, and the driver waits for it
// a bounded time: a close left behind finishes on its own, or ends with the
// process, whose sockets the server then closes.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace kelvara::midi::jack {

// A client closes in about 40 ms, far more on a loaded machine.
inline constexpr std::chrono::milliseconds kCloseLimit{3000};

// Closes still running that were left behind. libjack closes one client at
// a time in a process, so a close behind one of them waits inside libjack
// until that one ends: it is not waited for either.
inline std::atomic<int> closesLeftBehind{0};

// Runs `close` (which owns what it closes) on a thread of its own; true when
// it finished within `limit`, false when it was left to finish later. Where
// no thread can be started, what `close` owns goes here, unbounded.
template <typename Close>
bool closeWithin(std::chrono::milliseconds limit, Close close) {
    enum : int { kRunning, kFinished, kLeftBehind };
    auto state = std::make_shared<std::atomic<int>>(kRunning);
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    try {
        std::thread([close = std::move(close), finished, state]() mutable {
            close();
            if (state->exchange(kFinished) == kLeftBehind)
                closesLeftBehind.fetch_sub(1);
            finished->set_value();
        }).detach();
    } catch (const std::system_error&) {
        return true;
    }
    const auto wait = closesLeftBehind.load() > 0 ? std::chrono::milliseconds(0) : limit;
    if (done.wait_for(wait) == std::future_status::ready)
        return true;
    int running = kRunning;
    if (!state->compare_exchange_strong(running, kLeftBehind))
        return true;  // it finished just now
    closesLeftBehind.fetch_add(1);
    return false;
}

}  // namespace kelvara::midi::jack
