// A client of the JACK server that JACK_DEFAULT_SERVER names, with no
// ports, that counts the server's cycles: a test's clock in the server's own
// time. Connected to nobody, it runs in every cycle whatever the clients of
// the run do, so a test that stops a program can wait until the server has
// gone through cycles that the program missed, instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

struct _jack_client;

namespace kelvara::test {

class JackCycleCounter {
  public:
    explicit JackCycleCounter(const std::string& name = "kelvara-test-cycles");
    ~JackCycleCounter();
    JackCycleCounter(const JackCycleCounter&) = delete;
    JackCycleCounter& operator=(const JackCycleCounter&) = delete;

    // False when no server answered.
    bool ok() const { return client_ != nullptr; }
    std::uint64_t cycles() const { return cycles_.load(); }
    // Until `count` more cycles have begun; false when they did not within `limit`.
    bool waitForCycles(std::uint64_t count, std::chrono::milliseconds limit) const;

  private:
    static int process(std::uint32_t frames, void* self);

    _jack_client* client_ = nullptr;
    std::atomic<std::uint64_t> cycles_{0};
};

}  // namespace kelvara::test
