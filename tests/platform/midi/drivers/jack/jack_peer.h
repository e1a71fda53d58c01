// A second JACK client that a test controls, standing for a device: ports
// "in" and "out"; everything it receives is kept, in order; what it is
// given to send goes out in events of at most 8,000 bytes, a cycle's rest
// after each large one (as a device bridge would send); or it streams a
// message that never ends, at a chosen number of bytes a cycle.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/concurrency/spsc_message_ring.h"

namespace kelvara::test {

class JackPeer {
  public:
    // Opens and activates the client; ok() says whether a server answered.
    explicit JackPeer(const std::string& wantedName);
    ~JackPeer();

    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    bool ok() const { return client_ != nullptr; }
    std::string name() const { return name_; }
    std::string inPort() const { return name_ + ":in"; }
    std::string outPort() const { return name_ + ":out"; }
    // The server's period, and how many bytes a MIDI cable carries in one.
    std::chrono::microseconds period() const;
    std::size_t cableBytesPerCycle() const;

    void send(const std::vector<std::uint8_t>& bytes);
    // F0, then `perCycle` data bytes every cycle until told 0.
    void streamEndlessMessage(std::size_t perCycle);
    std::size_t streamed() const { return streamed_.load(); }  // bytes written so far

    // The bytes received so far, all of them, in order; and as the events
    // they came in.
    std::vector<std::uint8_t> received();
    std::vector<std::vector<std::uint8_t>> receivedEvents();
    // Waits until `count` bytes have come, at most `limit`; true when they did.
    bool waitForBytes(std::size_t count, std::chrono::milliseconds limit);
    std::size_t eventsReceived() const { return events_.load(); }

    // The full names of the ports `port` (a full name) is connected to.
    std::vector<std::string> connectionsOf(const std::string& port) const;
    bool setAlias(const std::string& alias);  // on the output port
  private:
    static int process(jack_nframes_t frames, void* self);
    void runCycle(jack_nframes_t frames);

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::string name_;

    platform::SpscMessageRing incoming_{std::size_t{4} << 20};  // process -> test
    platform::SpscMessageRing outgoing_{std::size_t{1} << 20};  // test -> process
    std::vector<std::uint8_t> event_;                           // the process callback's
    bool resting_ = false;
    std::atomic<std::size_t> streamPerCycle_{0};
    bool streamStarted_ = false;
    std::vector<std::uint8_t> streamBytes_;
    std::atomic<std::size_t> events_{0};
    std::atomic<std::size_t> streamed_{0};

    std::mutex receivedMutex_;
    std::vector<std::vector<std::uint8_t>> received_;
};

}  // namespace kelvara::test
