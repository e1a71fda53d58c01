// The MIDI driver on JACK, on libjack directly. Each direction is a client
// of its own ("kelvara-in" with the port "in", "kelvara-out" with "out", or
// the names the server gives), opened and closed with it and connected to
// the device's port that the choice takes. Two clients, not one: a client whose
// input and output both connect to the device would close a loop in the
// graph, which the server breaks with a period of delay on every reply.
// (Opening the two side by side saves nothing: the server takes one client
// at a time.)
//
// Input: the process callback copies events into a bounded ring; a drain
// thread hands the bytes on and tells the sink where data may have been
// lost. Output: the sender's thread, or the sending thread when the ring is
// full, cuts messages into chunks for the process callback, which writes
// them out, paced, and reports each message written; the sending thread
// then says each one was sent.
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/drivers/common/sending_thread.h"
#include "platform/midi/drivers/jack/loss_counters.h"
#include "platform/midi/drivers/jack/wake_up.h"
#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

// What the names of Kelvara's own JACK clients begin with.
inline constexpr const char* kJackClientBase = "kelvara";

namespace jack {
class JackClient;
class JackInputSide;
class JackOutputSide;
struct JackMidiPort;
}  // namespace jack

class JackDriver final : public MidiDriver {
  public:
    // inputName / outputName: a part of the device's port name (any case);
    // empty takes the choice's default (platform/midi/endpoints/port_choice.h).
    // clientName: what the clients' names begin with.
    JackDriver(std::string inputName, std::string outputName,
               std::string clientName = kJackClientBase);
    ~JackDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;
    // The reading and the sending thread call the sink and `sent` holding
    // no lock of the driver's.
    bool carriesNotifications() const override { return true; }

    // What the driver saw of possible loss since it was made.
    jack::LossCounts losses() const { return counters_->snapshot(); }
    // The names the server gave the clients; empty while that direction is closed.
    std::string inputClientName() const;
    std::string outputClientName() const;

  private:
    // A message on its way into the ring.
    struct InRing {
        OutgoingMessage outgoing;
        std::uint64_t number = 0;
        std::size_t pushed = 0;  // bytes in the ring so far
    };

    // One direction's client; its side outlives it (destroyed after the
    // client closed, so the process callback never sees it go).
    template <typename Side>
    struct Direction {
        std::unique_ptr<Side> side;
        std::unique_ptr<jack::JackClient> client;
        jack_port_t* port = nullptr;
        std::string device;  // the device's port it is connected to
    };

    MMRESULT refuseOpen(bool input, const std::string& reason);
    // Opens the client BASE-`suffix` with its port and a side attached, activated.
    template <typename Side>
    bool openClient(Direction<Side>& direction, const char* suffix, unsigned long portFlags,
                    jack::WakeUp& wake, std::string& reason);
    // Connects `ours` to the port the choice takes; that port's name, or
    // none with why in `reason`.
    std::optional<std::string> connect(jack_client_t* client, jack_port_t* ours, bool input,
                                       std::string& reason);
    // Closes the direction's client and then its side, waiting a bounded
    // time (bounded_close.h); the direction is empty afterwards.
    template <typename Side>
    void closeClient(Direction<Side>& direction, const std::shared_ptr<jack::WakeUp>& wake);

    void drainLoop(MidiInputSink* sink);
    void sendLoop();
    bool feedRing(InRing& message);
    // Feeds the queued messages into the ring as far as it takes them;
    // with sendMutex_ held.
    void feedQueued();
    // Once for each open, from the direction's own thread: the device's
    // port or the connection to it went (`watch`), or the server did.
    template <typename Side>
    void reportIfGone(bool input, Side& side, const std::string& device, bool& told);

    const std::string inputName_;
    const std::string outputName_;
    const std::string clientName_;
    // Shared with a client on its way to closing (bounded_close.h): its
    // callbacks may still count and wake until the server lets it go.
    std::shared_ptr<jack::LossCounters> counters_ = std::make_shared<jack::LossCounters>();

    // Opens and closes of a direction; never taken by the driver's threads.
    mutable std::mutex inputMutex_;
    std::shared_ptr<jack::WakeUp> inputWake_ =
        std::make_shared<jack::WakeUp>();  // the drain thread's
    Direction<jack::JackInputSide> input_;
    std::atomic<bool> stopDrain_{false};
    std::thread drain_;

    mutable std::mutex outputMutex_;
    std::shared_ptr<jack::WakeUp> outputWake_ = std::make_shared<jack::WakeUp>();  // the sender's
    Direction<jack::JackOutputSide> output_;
    // The ring's one writer at a time: send() on the caller's thread puts a
    // message in at once when it fits, so that a request costs no wake-up
    // of the sending thread; that thread feeds what did not fit once the
    // process callback made room, and runs each message's `sent`.
    std::mutex sendMutex_;
    jack::JackOutputSide* feedSide_ = nullptr;  // the open output's side, under sendMutex_
    std::deque<OutgoingMessage> sendQueue_;     // given to send(), not yet in the ring
    std::optional<InRing> feeding_;             // the message partly in the ring
    // Messages wholly in the ring, oldest first, until the process callback
    // has written their last chunk.
    std::deque<InRing> written_;
    std::uint64_t lastNumber_ = 0;
    SendingThread sender_;
};

}  // namespace kelvara::midi
