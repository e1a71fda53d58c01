/*
 * Runs MIDI input and output as two separate JACK clients, each opened and closed under its own
 * mutex. An open builds the side, the client and the connection in a local Direction and moves it
 * into the driver only once all of that has succeeded, so an early return closes what was made.
 * Input goes from the side's ring through the drain thread to the sink. Output goes from send()
 * through the queue into the ring, and the sending thread runs a message's callback once its
 * number is reported written. A close ends the direction's thread before it gives the client away.
 */
#include "platform/midi/drivers/jack/driver.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/midi/drivers/jack/bounded_close.h"
#include "platform/midi/drivers/jack/jack_chunks.h"
#include "platform/midi/drivers/jack/jack_client.h"
#include "platform/midi/drivers/jack/jack_input_side.h"
#include "platform/midi/drivers/jack/jack_midi_ports.h"
#include "platform/midi/drivers/jack/jack_output_side.h"
#include "platform/midi/drivers/jack/port_listing.h"
#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {

using jack::JackInputSide;
using jack::JackOutputSide;

JackDriver::JackDriver(std::string inputName, std::string outputName, std::string clientName)
    : inputName_(std::move(inputName)),
      outputName_(std::move(outputName)),
      clientName_(std::move(clientName)) {}

// Both threads use this object, so they must have ended before its members go; closing a direction
// that is not open does nothing.
JackDriver::~JackDriver() {
    closeInput();
    closeOutput();
}

std::string JackDriver::inputClientName() const {
    std::lock_guard lock(inputMutex_);
    // The name is copied while the lock is held, since a close takes the client away.
    return input_.client ? input_.client->name() : std::string();
}

std::string JackDriver::outputClientName() const {
    std::lock_guard lock(outputMutex_);
    return output_.client ? output_.client->name() : std::string();
}

// The code depends on what was asked for: with no name configured there is no device at all to
// use, with a name it is that name that could not be opened.
MMRESULT JackDriver::refuseOpen(bool input, const std::string& reason) {
    refuse(input, "JACK: " + reason);
    return (input ? inputName_ : outputName_).empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
}

// Fills `direction` only on success; after a failure it is still empty and `reason` says why.
template <typename Side>
bool JackDriver::openClient(Direction<Side>& direction, const char* suffix, unsigned long portFlags,
                            jack::WakeUp& wake, std::string& reason) {
    // The side is made before the client, so that a client that fails
    // half-way is closed before the side it was given goes.
    auto side = std::make_unique<Side>(*counters_, wake);
    auto client = jack::JackClient::open(clientName_ + "-" + suffix, reason);
    if (!client)
        return false;
    // Terminal: the data starts and ends in this program.
    jack_port_t* port = jack_port_register(client->get(), suffix, JACK_DEFAULT_MIDI_TYPE,
                                           portFlags | JackPortIsTerminal, 0);
    if (port == nullptr) {
        reason = "cannot register the MIDI port of client " + client->name();
        return false;
    }
    // Must come before activation: JACK takes callbacks only on an inactive client, and once
    // active the process callback may run at any moment.
    side->attach(client->get(), port);
    if (!client->activate()) {
        reason = "cannot activate client " + client->name();
        return false;
    }
    direction.side = std::move(side);
    direction.client = std::move(client);
    direction.port = port;
    return true;
}

std::optional<std::string> JackDriver::connect(jack_client_t* client, jack_port_t* ours, bool input,
                                               std::string& reason) {
    const DriverPorts ports = jack::driverPorts(jack::listJackMidiPorts(client, clientName_));
    // Both directions' ports and names go into the choice whichever one is being opened; only this
    // direction's index and problem are read from it.
    const PortChoice choice = choosePorts(ports.inputs, ports.outputs, inputName_, outputName_);
    const std::optional<std::size_t> index = input ? choice.input : choice.output;
    if (!index) {
        reason = input ? choice.inputProblem : choice.outputProblem;
        return std::nullopt;
    }
    const std::string& device = (input ? ports.inputs : ports.outputs)[*index].name;
    // jack_connect() takes the sending port first, so the device is the source for input and our
    // own port is the source for output.
    const char* source = input ? device.c_str() : jack_port_name(ours);
    const char* destination = input ? jack_port_name(ours) : device.c_str();
    const int result = jack_connect(client, source, destination);
    // EEXIST means that the two ports are connected already, which is the state wanted here.
    if (result != 0 && result != EEXIST) {
        reason = std::string("cannot connect ") + source + " to " + destination;
        return std::nullopt;
    }
    return device;
}

// `told` belongs to the calling thread's loop, which starts anew with each open, so it needs no
// lock and one open gives at most one report.
template <typename Side>
void JackDriver::reportIfGone(bool input, Side& side, const std::string& device, bool& told) {
    if (told)
        return;
    std::string what;
    // The server is asked about first: when it has gone, that is the reason given, whatever the
    // watch noted about the port or the connection.
    if (side.serverGone()) {
        what = "JACK: the JACK server has gone away";
    } else if (const auto gone = side.deviceWatch().gone(); gone == jack::DeviceWatch::Gone::Port) {
        what = "JACK: " + device + " is gone";
    } else if (gone == jack::DeviceWatch::Gone::Connection) {
        what = "JACK: the connection to " + device + " was broken";
    } else {
        return;
    }
    told = true;
    reportDisconnected(input, what);
}

// The closure may still be running when the wait is over, so it owns all that the client's
// callbacks can reach: the side, the counters and the wake-up. The direction's own thread must
// have ended before, as it holds a reference to the side.
template <typename Side>
void JackDriver::closeClient(Direction<Side>& direction,
                             const std::shared_ptr<jack::WakeUp>& wake) {
    // Direction holds its client after its side, so that should the thread
    // not start, the closure's end closes the client before the side goes.
    jack::closeWithin(jack::kCloseLimit,
                      [closing = std::move(direction), counters = counters_, wake]() mutable {
                          closing.client.reset();  // deactivates: the process callback has ended
                          closing.side.reset();
                      });
    // Moving from the struct leaves the raw port pointer in place, so the whole struct is set back
    // to empty.
    direction = {};
}

// ---- input -------------------------------------------------------------------

MMRESULT JackDriver::openInput(MidiInputSink& sink) {
    std::lock_guard lock(inputMutex_);
    if (input_.client)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    Direction<JackInputSide> opened;
    if (!openClient(opened, "in", JackPortIsInput, *inputWake_, reason))
        return refuseOpen(true, reason);
    const auto device = connect(opened.client->get(), opened.port, true, reason);
    if (!device)
        return refuseOpen(true, reason);
    opened.side->deviceWatch().watch(jack_port_by_name(opened.client->get(), device->c_str()));
    opened.device = *device;
    // Must be in place before the thread starts, because drainLoop() takes its reference to the
    // side from input_ at once.
    input_ = std::move(opened);
    // The last close left this true, and a new thread would end after its first round.
    stopDrain_ = false;
    // Only the sink's address is kept, so the sink must live until closeInput() has joined this
    // thread.
    drain_ = std::thread([this, sink = &sink] { drainLoop(sink); });
    reportOpened(true, {DriverKind::Jack, *device});
    return MMSYSERR_NOERROR;
}

void JackDriver::drainLoop(MidiInputSink* sink) {
    JackInputSide& side = *input_.side;
    bool lossTold = false;  // several marks in a row are one loss
    bool goneTold = false;
    bool disconnectTold = false;
    const auto tellXruns = [&] {
        if (const std::uint64_t xruns = side.xrunsSinceLastAsked(); xruns > 0) {
            // The count is 64 bits wide and the sink takes 32, so a larger one is capped at
            // UINT32_MAX instead of wrapping to a small number.
            sink->xrunsReported(
                static_cast<std::uint32_t>(std::min<std::uint64_t>(xruns, UINT32_MAX)));
        }
    };
    for (;;) {
        tellXruns();
        for (auto item = side.pop(); item.kind != JackInputSide::Kind::None; item = side.pop()) {
            // Asked again for each item, so that xruns counted by now reach the sink before the
            // bytes just popped.
            tellXruns();
            if (item.kind == JackInputSide::Kind::Bytes) {
                sink->receive(item.bytes);
                // Bytes end a run of marks: mark, mark, bytes, mark gives two dataLost() calls,
                // not three.
                lossTold = false;
            } else if (!lossTold) {
                sink->dataLost();
                lossTold = true;
            }
        }
        // Tested only after the ring was found empty, so input that was already in it when the
        // close began still reaches the sink.
        if (stopDrain_.load())
            return;
        reportIfGone(true, side, input_.device, disconnectTold);
        // Input may have been cut off in the middle of a message, so the sink hears of a loss as
        // well, once for each open.
        if (side.serverGone() && !goneTold) {
            goneTold = true;
            sink->dataLost();
        }
        inputWake_->wait();
    }
}

void JackDriver::closeInput() {
    std::lock_guard lock(inputMutex_);
    if (!input_.client)
        return;
    // The flag is set before the post, so that the woken thread sees it; the other way round it
    // could go back to waiting and the join would not return.
    stopDrain_ = true;
    inputWake_->post();
    drain_.join();
    // Closed without disconnecting first: the server drops a client's
    // connections with it, and one that has gone away is not asked.
    closeClient(input_, inputWake_);
}

// ---- output ------------------------------------------------------------------

MMRESULT JackDriver::openOutput() {
    std::lock_guard lock(outputMutex_);
    if (output_.client)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    Direction<JackOutputSide> opened;
    if (!openClient(opened, "out", JackPortIsOutput, *outputWake_, reason))
        return refuseOpen(false, reason);
    const auto device = connect(opened.client->get(), opened.port, false, reason);
    if (!device)
        return refuseOpen(false, reason);
    // The connection carries data from the cycle that begins after this one.
    opened.side->holdUntil(opened.side->cyclesBegun() + 1);
    opened.side->deviceWatch().watch(jack_port_by_name(opened.client->get(), device->c_str()));
    opened.device = *device;
    output_ = std::move(opened);
    {
        // send() may run on another thread during the open, so the queue's state is changed under
        // its mutex.
        std::lock_guard queueLock(sendMutex_);
        // Drops what send() queued while the output was closed.
        sendQueue_.clear();
        feeding_.reset();
        written_.clear();
        lastNumber_ = 0;
        // From here on send() feeds the ring directly; until now feedQueued() returned at once on
        // the null pointer.
        feedSide_ = output_.side.get();
    }
    sender_.start([this] { sendLoop(); });
    reportOpened(false, {DriverKind::Jack, *device});
    return MMSYSERR_NOERROR;
}

void JackDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    std::lock_guard lock(sendMutex_);
    sendQueue_.push_back({std::move(message), std::move(sent)});
    // Into the ring at once when it takes it. What it cannot take now the
    // sending thread feeds once the process callback has made room (it is
    // woken then); the process callback wakes it, too, once the message is
    // written, to say so.
    feedQueued();
}

// Puts as much of the message into the ring as it takes now; true once all is in.
bool JackDriver::feedRing(InRing& message) {
    const std::span<const std::uint8_t> bytes(message.outgoing.bytes);
    for (;;) {
        // A message of 20000 bytes with data bytes at the cuts goes in as 8192, 8192 and 3616
        // bytes, the third marked as the last. `pushed` moves only after a chunk was taken, so a
        // refused one is cut again from the same place next time.
        const std::size_t length = jack::nextCut(bytes, message.pushed, jack::kChunkBytes);
        const bool last = message.pushed + length == bytes.size();
        if (!feedSide_->push(bytes.subspan(message.pushed, length), message.number, last))
            return false;
        message.pushed += length;
        if (last)
            return true;
    }
}

void JackDriver::feedQueued() {
    if (feedSide_ == nullptr)
        return;  // the output is closed: nothing goes out
    for (;;) {
        if (!feeding_) {
            if (sendQueue_.empty())
                return;
            // Numbers start at 1 after each open, so a written count of 0 completes no message.
            feeding_ = InRing{std::move(sendQueue_.front()), ++lastNumber_, 0};
            sendQueue_.pop_front();
        }
        // A message that is only partly in stays in feeding_ and is resumed before the queue is
        // looked at again, so the chunks of two messages never mix.
        if (!feedRing(*feeding_))
            return;  // the ring is full: the process callback wakes the sending thread
        // The ring has the bytes now; only the number and `sent` are needed until the message is
        // written, so the memory is freed early.
        feeding_->outgoing.bytes = {};
        written_.push_back(std::move(*feeding_));
        feeding_.reset();
    }
}

void JackDriver::sendLoop() {
    JackOutputSide& side = *output_.side;
    bool disconnectTold = false;
    std::vector<std::function<void()>> sent;
    while (!sender_.stopping()) {
        {
            std::lock_guard lock(sendMutex_);
            const std::uint64_t done = side.messagesWritten();
            // The numbers rise along the deque, so the first one above `done` ends the search:
            // with 5 done and 4, 5, 6 waiting, 4 and 5 are taken.
            while (!written_.empty() && written_.front().number <= done) {
                sent.push_back(std::move(written_.front().outgoing.sent));
                written_.pop_front();
            }
            feedQueued();
        }
        // Without the lock: `sent` goes into the service, which may send.
        for (std::function<void()>& told : sent) {
            // A close does not wait for the remaining callbacks; those not yet run are dropped.
            if (sender_.stopping())
                break;
            if (told)
                told();
        }
        sent.clear();
        reportIfGone(false, side, output_.device, disconnectTold);
        outputWake_->wait();
    }
}

void JackDriver::closeOutput() {
    std::lock_guard lock(outputMutex_);
    if (!output_.client)
        return;
    // The post gets sendLoop() out of its wait, so that it sees the request to stop.
    sender_.stop([this] { outputWake_->post(); });
    {
        std::lock_guard queueLock(sendMutex_);
        // Cleared under the mutex before the side is given away, so that no send() can push into a
        // side that is closing. Messages not yet reported are dropped without their `sent` being
        // run.
        feedSide_ = nullptr;
        sendQueue_.clear();
        feeding_.reset();
        written_.clear();
    }
    closeClient(output_, outputWake_);
}

}  // namespace kelvara::midi
