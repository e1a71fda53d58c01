// A JACK server of a test's own (dummy backend), for what the fixture's
// server must not go through: being killed. The kernel kills it should the
// test die first. Its name is fixed per build tree, so that a killed
// server's entry in JACK's shared registry (which has room for 8 servers)
// is taken back by the next server of the name; stop() ends it cleanly.
#pragma once

#include <sys/types.h>

#include <string>

namespace kelvara::test {

class JackServerProcess {
  public:
    explicit JackServerProcess(std::string name);
    ~JackServerProcess();  // stop()

    JackServerProcess(const JackServerProcess&) = delete;
    JackServerProcess& operator=(const JackServerProcess&) = delete;

    // Starts it and waits until a client can open; false when it did not come up.
    bool start();
    void kill();  // SIGKILL, as a crash would
    void stop();  // SIGTERM, and the files of a killed one removed

    const std::string& name() const { return name_; }

  private:
    void reap();

    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace kelvara::test
