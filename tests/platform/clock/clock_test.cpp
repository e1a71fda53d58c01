/*
 * Checks a virtual clock, whose time moves by advances, waits and sleeps instead of real time,
 * then a wait timer that reads the installed clock, then the system clock. On the virtual clock
 * the test drives scheduled actions through advance or waitFor; on the system clock it blocks on a
 * condition variable or a future until another thread has run them. The installed clock is shared
 * by the whole process, so a test that installs a virtual one ends by installing null, which
 * brings the system clock back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/system_clock.h"
#include "platform/clock/wait_time.h"
#include "tests/support/virtual_clock.h"

namespace {

using kelvara::platform::SystemClock;
using kelvara::platform::VirtualClock;

using Trace = std::vector<std::pair<std::string, std::uint32_t>>;

TEST(VirtualClock, RunsActionsInDueOrderEachAtItsMoment) {
    VirtualClock clock(100);
    Trace trace;
    // Reads the time inside the action, so the trace shows now() standing at the due time, not at
    // the end of the advance.
    auto note = [&](std::string name) { trace.emplace_back(std::move(name), clock.now()); };
    clock.schedule(30, [&] { note("c"); });
    clock.schedule(10, [&] {
        note("a");
        // Scheduled from an action: after what is already due now, and later.
        clock.schedule(0, [&] { note("a+0"); });
        clock.schedule(15, [&] { note("a+15"); });
    });
    clock.schedule(10, [&] { note("b"); });
    const auto dropped = clock.schedule(20, [&] { note("cancelled"); });
    clock.cancel(dropped);

    // Time goes from 100 to 150. The a+15 action, made at 110, is due at 125 and so still runs
    // within this one advance, ahead of c at 130.
    clock.advance(50);

    EXPECT_EQ(trace, (Trace{{"a", 110}, {"b", 110}, {"a+0", 110}, {"a+15", 125}, {"c", 130}}));
    EXPECT_EQ(clock.now(), 150u);
}

TEST(VirtualClock, WaitEndsWhenAnActionMakesItReadyElseAtItsDeadline) {
    VirtualClock clock(1000);
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    clock.schedule(250, [&] {
        std::lock_guard lock(mutex);  // the waiter's lock is free while actions run
        ready = true;
    });
    clock.schedule(600, [] {});

    std::unique_lock lock(mutex);
    clock.waitFor(cv, lock, 5000, [&] { return ready; });
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_EQ(clock.now(), 1250u);

    ready = false;
    // The deadline counts from the present time: 1250 + 5000 = 6250.
    clock.waitFor(cv, lock, 5000, [&] { return ready; });
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_EQ(clock.now(), 6250u);  // passed the action at 1600 and went on
}

TEST(VirtualClock, SettlesWorkInFlightBeforeMovingTime) {
    VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    // Stands for another thread's work that completes once settled.
    clock.setSettleHook([&] {
        // The hook takes the waiter's mutex, so waitFor must release it before settling or the
        // test would hang.
        std::lock_guard lock(mutex);
        ready = true;
    });
    std::unique_lock lock(mutex);
    clock.waitFor(cv, lock, 1000, [&] { return ready; });
    EXPECT_EQ(clock.now(), 0u);
}

TEST(VirtualClock, KeepsOrderAcrossTheTickCountWrap) {
    // Starts 100 ticks before the wrap to 0: the delay of 150 is due at 50 and the delay of 50 at
    // 0xFFFFFFFF - 49, so comparing due times as plain numbers would reverse them.
    auto clock = std::make_shared<VirtualClock>(0xFFFFFFFFu - 99);
    std::vector<std::uint32_t> seen;
    clock->schedule(150, [&] { seen.push_back(clock->now()); });
    clock->schedule(50, [&] { seen.push_back(clock->now()); });
    clock->advance(200);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0xFFFFFFFFu - 49, 50}));

    kelvara::platform::installClock(clock);
    EXPECT_EQ(GetTickCount(), 100u);
    Sleep(5);
    EXPECT_EQ(GetTickCount(), 105u);
    kelvara::platform::installClock(nullptr);
    EXPECT_EQ(&kelvara::platform::clock(), &kelvara::platform::clock());
    EXPECT_NE(dynamic_cast<SystemClock*>(&kelvara::platform::clock()), nullptr);
}

// A wait's time runs on the current clock, across the tick count's wrap,
// and starts over once the process was seen standing still.
TEST(WaitTime, StartsOverAfterAStall) {
    // The count wraps after 1001 ticks, inside the first advance of 3000.
    auto clock = std::make_shared<VirtualClock>(0xFFFFFFFFu - 1000);
    kelvara::platform::installClock(clock);
    kelvara::platform::WaitTime wait(5000);
    clock->advance(3000);
    EXPECT_EQ(wait.remaining(), 2000u);
    // The stall is longer than the 2000 left, yet the wait gets its full 5000 back instead of
    // ending.
    clock->stall(6000);
    EXPECT_EQ(wait.remaining(), 5000u);
    clock->advance(4999);
    EXPECT_EQ(wait.remaining(), 1u);
    clock->advance(1);
    EXPECT_EQ(wait.remaining(), 0u);
    kelvara::platform::installClock(nullptr);
}

TEST(SystemClock, RunsActionsOnItsOwnThreadInDueOrder) {
    SystemClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    auto note = [&](std::string name) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(name));
        threads.push_back(std::this_thread::get_id());
        // Notified with the mutex held, so the waiter cannot return and destroy cv while this call
        // is still using it.
        cv.notify_all();
    };
    clock.schedule(60, [&] { note("c"); });
    clock.schedule(20, [&] { note("a"); });
    clock.schedule(20, [&] { note("b"); });
    clock.cancel(clock.schedule(10, [&] { note("cancelled"); }));

    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    for (const auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(SystemClock, CancelWaitsForARunningActionButNotForItself) {
    SystemClock clock;
    std::promise<void> started;
    std::atomic<bool> finished{false};
    const auto running = clock.schedule(0, [&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    started.get_future().wait();
    clock.cancel(running);
    EXPECT_TRUE(finished);

    std::promise<kelvara::platform::Clock::TimerId> id;
    std::promise<void> done;
    // The action can start before schedule has returned its id, so it blocks on this future until
    // the test hands the id over.
    auto idReady = id.get_future();
    const auto self = clock.schedule(0, [&] {
        clock.cancel(idReady.get());  // its own id: must return at once
        done.set_value();
    });
    id.set_value(self);
    done.get_future().wait();
}

}  // namespace
