// A JACK server of a test's own (dummy backend), for what the fixture's
// server must not go through: being killed. The kernel kills it should the
// test die first. Its name is fixed per build tree, so that a killed
// server's entry in JACK's shared registry (which has room for 8 servers)
// is taken back by the next server of the name; stop() does so at once.
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace kelvara::test {

class JackServerProcess {
  public:
    // logPath: where its standard error goes; empty: nowhere.
    explicit JackServerProcess(std::string name, std::string logPath = {});
    ~JackServerProcess();  // stop()

    JackServerProcess(const JackServerProcess&) = delete;
    JackServerProcess& operator=(const JackServerProcess&) = delete;

    // Starts it and waits until it answers; false when it did not come up.
    bool start();
    void kill();  // SIGKILL, as a crash would
    // Ends it cleanly, removes what a killed one left, and gives a killed
    // one's place in the registry back.
    void stop();

    const std::string& name() const { return name_; }

  private:
    bool answers();
    void clearLeftovers() const;

    std::string name_;
    std::string logPath_;
    std::unique_ptr<ChildProcess> server_;
    bool killed_ = false;
};

}  // namespace kelvara::test
