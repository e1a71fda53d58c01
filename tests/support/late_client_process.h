// jack_late_client as a child process of a test: a client of the JACK
// server that JACK_DEFAULT_SERVER names which runs late on purpose, so that
// the server reports xruns to every client while the test runs.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace kelvara::test {

class LateClient {
  public:
    // Late by `lateMs` every `everyMs` of the server's time. started() is
    // false when it did not come up within 10 s.
    LateClient(const std::string& program, int everyMs, int lateMs)
        : process_({program, "--every", std::to_string(everyMs), "--late", std::to_string(lateMs)},
                   ChildOutput::pipe(), ChildOutput::inherit()) {
        ready_ = process_.started() && process_.says("ready\n", std::chrono::seconds(10));
    }

    bool started() const { return ready_; }

    // How often it ran late, and how many xruns the server reported to it.
    struct Report {
        unsigned long late = 0;
        unsigned long xruns = 0;
    };
    // Ends it; what it said of its run, when it said it.
    std::optional<Report> stop() {
        process_.kill(SIGTERM);
        std::optional<Report> report;
        while (const auto line = process_.nextLine(std::chrono::seconds(10))) {
            Report said;
            if (std::sscanf(line->c_str(), "late %lu xruns %lu", &said.late, &said.xruns) == 2) {
                report = said;
                break;
            }
        }
        process_.waitFor(std::chrono::seconds(5));
        return report;
    }

  private:
    ChildProcess process_;
    bool ready_ = false;
};

}  // namespace kelvara::test
