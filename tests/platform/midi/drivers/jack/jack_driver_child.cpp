// jack_driver_child DEVICE: the JACK driver's input in a process of its
// own, for a test that stops and resumes it as a loaded machine would, or
// measures its memory. What it receives goes through the service's
// assembler with no buffer lent, so that it stays in the bounded backlog,
// as when a run is not reading.
// Prints "ready CLIENT" once open; at each loss the driver reports,
// "lost NS xruns=A missed=B dropped=C lost-events=D shutdowns=E" (NS: the
// monotonic clock, which the test reads too); for a line "count" on
// standard input, "received N". Ends at the end of its input, or with the
// test (the kernel kills it should the test die first).
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/midi/drivers/jack/driver.h"
#include "platform/midi/service/sysex_assembler.h"

namespace {

std::mutex printMutex;

void say(const std::string& line) {
    std::lock_guard lock(printMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class CountingSink : public kelvara::midi::MidiInputSink {
  public:
    explicit CountingSink(const kelvara::midi::JackDriver& driver) : driver_(driver) {}
    void receive(std::span<const std::uint8_t> bytes) override {
        assembler_.feed(bytes);
        received += bytes.size();
    }
    void dataLost() override {
        const auto n = driver_.losses();
        say("lost " + std::to_string(monotonicNs()) + " xruns=" + std::to_string(n.xruns) +
            " missed=" + std::to_string(n.missedCycles) + " dropped=" +
            std::to_string(n.droppedEvents) + " lost-events=" + std::to_string(n.lostEvents) +
            " shutdowns=" + std::to_string(n.shutdowns));
    }
    std::atomic<std::size_t> received{0};

  private:
    const kelvara::midi::JackDriver& driver_;
    kelvara::midi::SysExAssembler assembler_;  // the drain thread's alone
};

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2) {
        std::fprintf(stderr, "usage: jack_driver_child DEVICE\n");
        return 2;
    }
    // The device's port by its whole name: a part of it would name another
    // test's peer of the same name with a suffix too.
    const std::string device = argv[1];
    kelvara::midi::JackDriver driver(device + ":out", device + ":in");
    driver.setRefusalHandler([](bool, const std::string& reason) {
        std::fprintf(stderr, "jack_driver_child: %s\n", reason.c_str());
    });
    CountingSink sink(driver);
    if (driver.openInput(sink) != MMSYSERR_NOERROR)
        return 1;
    say("ready " + driver.inputClientName());
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "count")
            say("received " + std::to_string(sink.received.load()));
    }
    driver.closeInput();
    return 0;
}
