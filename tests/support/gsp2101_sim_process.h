// gsp2101-sim as a child process of a test, a client of the JACK server
// that JACK_DEFAULT_SERVER names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace kelvara::test {

// Started with its `options` (empty: none), writing what it receives to
// `logPath` when one is given; it ends by itself should the test die first
// (--exit-with-parent). Ready once it says so; null when it did not come up
// within 10 s.
inline std::unique_ptr<ChildProcess> startGsp2101Sim(const std::string& program,
                                                     const std::string& options,
                                                     const std::string& logPath = {},
                                                     ChildOutput err = ChildOutput::inherit()) {
    std::vector<std::string> args{program, "--exit-with-parent"};
    if (!logPath.empty()) {
        args.push_back("--log");
        args.push_back(logPath);
    }
    if (!options.empty())
        args.push_back(options);
    auto device = std::make_unique<ChildProcess>(args, ChildOutput::pipe(), std::move(err));
    if (!device->started() || !device->says("ready\n", std::chrono::seconds(10)))
        return nullptr;
    return device;
}

}  // namespace kelvara::test
