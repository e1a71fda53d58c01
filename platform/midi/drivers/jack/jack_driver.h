// The MIDI driver on JACK, on libjack directly: one client ("kelvara", or
// the name the server gives) with the ports "in" and "out", opened with
// the first direction and closed with the last. Each direction connects to
// the device's port chosen by name when it opens.
//
// Input: the process callback copies events into a bounded ring; a drain
// thread hands the bytes on and tells the sink where data may have been
// lost. Output: a sending thread cuts messages into chunks for the process
// callback, which writes them out, paced, and reports each message written.
// Memory stays bounded whatever the device sends; nothing waits on a
// server that has gone away.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/drivers/jack/loss_counters.h"
#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

namespace jack {
class JackClient;
class JackRealtime;
struct JackMidiPort;
}  // namespace jack

class JackDriver final : public MidiDriver {
  public:
    // inputName / outputName: a part of the device's port name (any case);
    // empty takes the first port. clientName: what the client asks to be called.
    JackDriver(std::string inputName, std::string outputName, std::string clientName = "kelvara");
    ~JackDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;

    // What the driver saw of possible loss since it was made.
    jack::LossCounts losses() const { return counters_.snapshot(); }
    // The name the server gave the client; empty while none is open.
    std::string clientName() const;

  private:
    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::function<void()> sent;
    };
    struct InRing;  // the sending thread's message on its way into the ring

    MMRESULT refuseOpen(const char* what, const std::string& wanted, const std::string& reason);
    // With clientMutex_ held.
    bool ensureClient(std::string& reason);
    void closeClientIfUnused();
    bool connectTo(const std::vector<jack::JackMidiPort>& candidates, const std::string& wanted,
                   bool toOurInput, std::string& reason);

    void drainLoop(MidiInputSink* sink);
    void sendLoop();
    bool feedRing(InRing& message);
    void reportServerGone();

    const std::string inputName_;
    const std::string outputName_;
    const std::string wantedClientName_;
    jack::LossCounters counters_;

    mutable std::mutex clientMutex_;  // opens and closes; never taken by the driver's threads
    // The process side outlives the client: it is destroyed after the client closed.
    std::unique_ptr<jack::JackRealtime> realtime_;
    std::unique_ptr<jack::JackClient> client_;
    std::string clientName_;
    jack_port_t* inPort_ = nullptr;  // the client's
    jack_port_t* outPort_ = nullptr;
    bool inputOpen_ = false;
    bool outputOpen_ = false;
    std::uint32_t lastSession_ = 0;
    std::atomic<bool> goneReported_{false};

    std::atomic<bool> stopDrain_{false};
    std::thread drain_;

    std::mutex sendMutex_;
    std::deque<Outgoing> sendQueue_;  // given to send(), not yet taken by the sending thread
    std::atomic<bool> stopSend_{false};
    std::thread sender_;
    // The sending thread's: messages are numbered on across opens, as the
    // process side's count of messages written goes on with its client.
    std::uint64_t lastMessage_ = 0;
};

}  // namespace kelvara::midi
