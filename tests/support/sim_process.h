// gsp2101-sim as a child process for a test: started with its options and a
// log of what it receives, ready once it says so, stopped with SIGTERM.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace kelvara::test {

class SimProcess {
  public:
    SimProcess(const std::string& program, const std::string& options, const std::string& logPath);
    ~SimProcess();  // stops it, if still running

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    // Stops it (SIGTERM, then SIGKILL after 5 s); true when it ended by itself cleanly.
    bool stop();

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The lines of a text file.
std::vector<std::string> readLines(const std::string& path);

}  // namespace kelvara::test
