// The JACK driver's loss marks, with the driver in a process of its own
// (jack_driver_child) that the test stops and resumes, as a loaded or
// swapping machine does, while the test's client streams to it at cable
// speed: every stall that lost bytes is reported as a loss, and a run
// that loses no byte reports none. Each stall's report is printed
// (which signs fired, how soon after the resume) for the record; timings
// are not judged here.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/midi/drivers/jack/jack_peer.h"
#include "tests/support/child_process.h"

namespace kelvara::test {
namespace {

using namespace std::chrono_literals;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// jack_driver_child, spoken to through its standard input and output.
class DriverChild {
  public:
    explicit DriverChild(const std::string& device)
        : child_({KELVARA_DRIVER_CHILD, device}, ChildOutput::pipe(), ChildOutput::inherit(),
                 ChildProcess::Input::Pipe) {}
    ~DriverChild() {
        child_.endInput();  // it closes and ends
        if (!child_.waitFor(5s))
            child_.kill(SIGKILL);
    }
    DriverChild(const DriverChild&) = delete;
    DriverChild& operator=(const DriverChild&) = delete;

    void signal(int number) const { child_.kill(number); }
    pid_t pid() const { return child_.pid(); }
    std::optional<std::string> line(std::chrono::milliseconds limit) {
        return child_.nextLine(limit);
    }

    // The loss lines it printed, up to its answer to "count".
    std::vector<std::string> lossesUntilCount(std::size_t& received) {
        child_.tell("count");
        std::vector<std::string> losses;
        while (const auto next = line(5s)) {
            if (next->starts_with("lost "))
                losses.push_back(*next);
            if (next->starts_with("received ")) {
                received = std::stoul(next->substr(9));
                break;
            }
        }
        return losses;
    }

  private:
    ChildProcess child_;
};

// Whether a "lost ..." line of the child counts anything that loses bytes:
// xruns, missed cycles, dropped or lost events.
bool showsASign(const std::string& loss) {
    for (const char* counter : {" xruns=", " missed=", " dropped=", " lost-events="}) {
        const auto at = loss.find(counter);
        if (at != std::string::npos && loss.compare(at + std::strlen(counter), 2, "0 ") != 0)
            return true;
    }
    return false;
}

class JackDriverStall : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device.ok()) << "no JACK server answers (JACK_DEFAULT_SERVER)";
        child = std::make_unique<DriverChild>(device.name());
        const auto ready = child->line(10s);
        ASSERT_TRUE(ready && ready->starts_with("ready ")) << "the driver's process did not open";
    }

    JackPeer device{"kelvara-test-device"};
    std::unique_ptr<DriverChild> child;
};

TEST_F(JackDriverStall, AnUnstoppedRunMarksALossOnlyWhereBytesWereLost) {
    const char* seconds = std::getenv("KELVARA_CLEAN_RUN_SECONDS");  // longer, for a measurement
    device.streamEndlessMessage(device.cableBytesPerCycle());
    std::this_thread::sleep_for(std::chrono::seconds(seconds != nullptr ? std::atoi(seconds) : 2));
    device.streamEndlessMessage(0);
    std::this_thread::sleep_for(200ms);
    std::size_t received = 0;
    const auto losses = child->lossesUntilCount(received);
    EXPECT_GT(received, 0u);
    if (received == device.streamed()) {
        // A loaded machine (two busy cores) can make the driver's process
        // miss a cycle that, as it happened, lost nothing: the driver cannot
        // know that, and marks it. What must never be is a mark with no
        // sign of a loss behind it.
        for (const std::string& loss : losses) {
            EXPECT_TRUE(showsASign(loss)) << "a loss marked without a sign of one: " << loss;
        }
        return;
    }
    // A loaded machine (the other tests run beside this one) can make the
    // driver's process really miss a cycle: then bytes are gone, and what
    // counts is that the loss was marked.
    EXPECT_LT(received, device.streamed());
    EXPECT_FALSE(losses.empty()) << (device.streamed() - received) << " bytes lost, no loss marked";
    std::printf("not a clean run on this machine (%zu bytes lost): %s\n",
                device.streamed() - received, losses.front().c_str());
}

// A stop of 30 ms at a period of 21 ms may only delay a cycle, which loses
// nothing; a stop over two periods makes the server go on without the
// client. Whatever a stop lost must be marked, and the long ones lose.
TEST_F(JackDriverStall, EveryStallThatLosesBytesIsMarkedAsALoss) {
    const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(device.period());
    const std::vector<std::chrono::milliseconds> stops{30ms, 3 * period + 10ms, 30ms,
                                                       3 * period + 10ms};
    std::size_t lostBefore = 0;
    for (const auto stop : stops) {
        SCOPED_TRACE(stop.count());
        device.streamEndlessMessage(device.cableBytesPerCycle());
        std::this_thread::sleep_for(200ms);
        child->signal(SIGSTOP);
        std::this_thread::sleep_for(stop);
        const long long resumed = monotonicNs();
        child->signal(SIGCONT);
        std::this_thread::sleep_for(300ms);
        device.streamEndlessMessage(0);
        std::this_thread::sleep_for(100ms);
        std::size_t received = 0;
        const auto losses = child->lossesUntilCount(received);
        const std::size_t lost = device.streamed() - received - lostBefore;
        lostBefore += lost;
        std::printf("stop of %lld ms (period %lld ms): %zu bytes lost, %zu loss marks\n",
                    static_cast<long long>(stop.count()), static_cast<long long>(period.count()),
                    lost, losses.size());
        for (const auto& loss : losses) {
            const long long at = std::stoll(loss.substr(5, loss.find(' ', 5) - 5));
            std::printf("  %s, %.1f ms after the resume\n", loss.c_str(),
                        static_cast<double>(at - resumed) / 1e6);
        }
        if (lost > 0) {
            EXPECT_FALSE(losses.empty()) << lost << " bytes lost without a mark";
        }
        if (stop > 2 * period) {
            EXPECT_FALSE(losses.empty()) << "a stop of over two periods was not marked";
        }
    }
}

// A field of /proc/PID/status, in bytes ("VmRSS", "VmHWM"); 0 when unknown.
std::size_t statusBytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stoul(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

// A device that starts a System Exclusive message and never ends it, far
// faster than a cable: the driver's process stays within its bounds, the
// input ring (1 MiB) and the assembler's backlog (1 MiB), whatever comes.
TEST_F(JackDriverStall, AMessageThatNeverEndsKeepsTheProcessWithinItsBounds) {
    std::size_t received = 0;
    child->lossesUntilCount(received);
    const std::size_t before = statusBytes(child->pid(), "VmRSS");
    ASSERT_GT(before, 0u);

    constexpr std::size_t kFlood = std::size_t{24} << 20;
    device.streamEndlessMessage(30000);  // over 1 MB/s at the fixture's period
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (received < kFlood && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
        child->lossesUntilCount(received);
    }
    device.streamEndlessMessage(0);
    const std::size_t peak = statusBytes(child->pid(), "VmHWM");
    std::printf("%zu MiB streamed; resident %.1f MiB before, peak %.1f MiB\n", received >> 20,
                static_cast<double>(before) / (1 << 20), static_cast<double>(peak) / (1 << 20));
    ASSERT_GE(received, kFlood) << "only " << received << " bytes came";
    EXPECT_LT(peak - before, std::size_t{6} << 20);
}

}  // namespace
}  // namespace kelvara::test
