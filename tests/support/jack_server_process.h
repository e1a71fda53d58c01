// A JACK server of a test's own (dummy driver), for what the fixture's
// server must not go through: being killed. The kernel kills it should the
// test die first. Its name is fixed per build tree, so that a killed
// server's entry in JACK's shared registry (which has room for 8 servers)
// is taken back by the next server of the name; stop() does so at once.
#pragma once

#include <memory>
#include <optional>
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

    // A name beside the fixture's server (JACK_DEFAULT_SERVER, or "kelvara"
    // without one) with `suffix`: fixed per build tree.
    static std::string nameBesideFixture(const std::string& suffix);

    // Starts it and waits until it answers; false when it did not come up.
    bool start();
    // The same, and JACK_DEFAULT_SERVER names it, for the test's clients and
    // the programs it starts, until stop() puts the old value back.
    bool startAsDefault();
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
    bool isDefault_ = false;
    std::optional<std::string> previousDefault_;
};

}  // namespace kelvara::test
