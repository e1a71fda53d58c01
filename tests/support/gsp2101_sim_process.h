// gsp2101-sim as a child process of a test, a client of the JACK server
// that JACK_DEFAULT_SERVER names; and where a test holds its answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/gsp2101/simulated/program_bank.h"
#include "tests/support/child_process.h"

namespace kelvara::test {

// Started with its `options` (empty: none), writing what it receives to
// `logPath` when one is given, with `flags` besides (such as --hold); it
// ends by itself should the test die first (--exit-with-parent). Ready once
// it says so; null when it did not come up within 10 s.
inline std::unique_ptr<ChildProcess> startGsp2101Sim(const std::string& program,
                                                     const std::string& options,
                                                     const std::string& logPath = {},
                                                     ChildOutput err = ChildOutput::inherit(),
                                                     const std::vector<std::string>& flags = {}) {
    std::vector<std::string> args{program, "--exit-with-parent"};
    if (!logPath.empty()) {
        args.push_back("--log");
        args.push_back(logPath);
    }
    args.insert(args.end(), flags.begin(), flags.end());
    if (!options.empty())
        args.push_back(options);
    auto device = std::make_unique<ChildProcess>(args, ChildOutput::pipe(), std::move(err));
    if (!device->started() || !device->says("ready\n", std::chrono::seconds(10)))
        return nullptr;
    return device;
}

// Where `--hold N:BYTES` stops the device's answer for program `number`
// (1..256): its bytes are the acknowledgement's, the dump's, then the
// packet's. Into the dump by `intoDump` bytes, or into the packet by
// `intoPacket` (for a program with one).
inline constexpr std::size_t kAcknowledgementBytes = 10;
inline std::string holdInDump(int number, std::size_t intoDump) {
    return std::to_string(number) + ":" + std::to_string(kAcknowledgementBytes + intoDump);
}
inline std::string holdInPacket(int number, std::size_t intoPacket) {
    return std::to_string(number) + ":" +
           std::to_string(kAcknowledgementBytes + sim::programDump(number - 1).size() + intoPacket);
}
// The line the device says once it holds there: "holding N at BYTES".
inline std::string holdingLine(const std::string& hold) {
    return "holding " + hold.substr(0, hold.find(':')) + " at " + hold.substr(hold.find(':') + 1) +
           "\n";
}

}  // namespace kelvara::test
