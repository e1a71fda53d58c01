/*
 * Runs MIDI input and output through one shared JACK client with a port for each direction. The
 * first direction to open makes the client and its process side, and the last one to close
 * releases them; clientMutex_ guards this. Input goes from the process side's ring through the
 * drain thread to the sink. Output goes from send() into a queue under sendMutex_, and the sending
 * thread alone moves it into the ring and runs the callbacks. Both threads use realtime_ without a
 * lock, which holds because a close joins its thread before the client can go.
 */
#include "platform/midi/drivers/jack/jack_driver.h"

#include <jack/jack.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/midi/drivers/jack/jack_chunks.h"
#include "platform/midi/drivers/jack/jack_client.h"
#include "platform/midi/drivers/jack/jack_port_listing.h"
#include "platform/midi/drivers/jack/jack_realtime.h"
#include "platform/midi/drivers/rtmidi/port_choice.h"

namespace kelvara::midi {

using jack::JackRealtime;

// One message from the time sendLoop() takes it off the queue until it is written; `number` is
// what is compared with messagesWritten().
struct JackDriver::InRing {
    Outgoing outgoing;
    std::uint64_t number = 0;
    std::size_t pushed = 0;  // bytes in the ring so far
};

JackDriver::JackDriver(std::string inputName, std::string outputName, std::string clientName)
    : inputName_(std::move(inputName)),
      outputName_(std::move(outputName)),
      wantedClientName_(std::move(clientName)) {}

// Whichever close finds the other direction closed too also releases the client.
JackDriver::~JackDriver() {
    closeInput();
    closeOutput();
}

std::string JackDriver::clientName() const {
    std::lock_guard lock(clientMutex_);
    return clientName_;
}

// With no name configured the answer is that there is no driver; with one, that the device asked
// for is bad.
MMRESULT JackDriver::refuseOpen(const char* what, const std::string& wanted,
                                const std::string& reason) {
    refuse(what, "JACK: " + reason);
    return wanted.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
}

// ---- the client -----------------------------------------------------------------

bool JackDriver::ensureClient(std::string& reason) {
    // A client that exists here is held by the other direction. If its server has gone, this open
    // is refused, and a new client can be made only after that direction has closed too.
    if (client_) {
        if (!realtime_->serverGone())
            return true;
        reason = "the JACK server has gone away";
        return false;
    }
    // Declared before the client, so that a client that fails half-way is
    // closed before the process side it was given goes.
    auto realtime = std::make_unique<JackRealtime>(counters_);
    auto client = jack::JackClient::open(wantedClientName_, reason);
    if (!client)
        return false;
    // Terminal: the data starts and ends in this program.
    jack_port_t* in = jack_port_register(client->get(), "in", JACK_DEFAULT_MIDI_TYPE,
                                         JackPortIsInput | JackPortIsTerminal, 0);
    jack_port_t* out = jack_port_register(client->get(), "out", JACK_DEFAULT_MIDI_TYPE,
                                          JackPortIsOutput | JackPortIsTerminal, 0);
    if (in == nullptr || out == nullptr) {
        reason = "cannot register the MIDI ports of client " + client->name();
        return false;
    }
    // Attached before activation, since the process callback may run from then on and needs its
    // ports.
    realtime->attach(client->get(), in, out);
    if (!client->activate()) {
        reason = "cannot activate client " + client->name();
        return false;
    }
    // The members are set only now, so a failure above leaves client_ null and the next open tries
    // again from the start.
    realtime_ = std::move(realtime);
    client_ = std::move(client);
    clientName_ = client_->name();
    inPort_ = in;
    outPort_ = out;
    // A new client may lose its server in its turn, and that is reported again.
    goneReported_ = false;
    return true;
}

// Called with clientMutex_ held, after the caller has cleared its own flag or before it was set;
// an open direction keeps the client for itself.
void JackDriver::closeClientIfUnused() {
    if (inputOpen_ || outputOpen_ || !client_)
        return;
    client_.reset();  // deactivates: the process callback has ended
    realtime_.reset();
    clientName_.clear();
    inPort_ = nullptr;
    outPort_ = nullptr;
}

bool JackDriver::connectTo(const std::vector<jack::JackMidiPort>& candidates,
                           const std::string& wanted, bool toOurInput, std::string& reason) {
    // Our own ports are never the device.
    const std::vector<std::string> names = jack::namesOfOthers(candidates);
    if (names.empty()) {
        reason = "no ports";
        return false;
    }
    const auto index = choosePort(names, wanted);
    if (!index) {
        reason = "no port named like '" + wanted + "'";
        return false;
    }
    const std::string& device = names[*index];
    // jack_connect() takes the sending port first: the device when connecting to our input, our
    // own port otherwise.
    const char* ours = jack_port_name(toOurInput ? inPort_ : outPort_);
    const char* source = toOurInput ? device.c_str() : ours;
    const char* destination = toOurInput ? ours : device.c_str();
    const int result = jack_connect(client_->get(), source, destination);
    // EEXIST means that the connection is there already, which counts as success.
    if (result != 0 && result != EEXIST) {
        reason = std::string("cannot connect ") + source + " to " + destination;
        return false;
    }
    // The connection carries data from the cycle that begins after this one.
    realtime_->holdOutputUntil(realtime_->cyclesBegun() + 1);
    return true;
}

// The drain thread and the sending thread may both find the server gone; the exchange lets only
// the first of them print.
void JackDriver::reportServerGone() {
    if (!goneReported_.exchange(true)) {
        std::fprintf(stderr, "kelvara: MIDI: the JACK server has gone away\n");
    }
}

// ---- input -------------------------------------------------------------------

MMRESULT JackDriver::openInput(MidiInputSink& sink) {
    std::lock_guard lock(clientMutex_);
    if (inputOpen_)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    if (!ensureClient(reason))
        return refuseOpen("input", inputName_, reason);
    // Input and output draw their session numbers from the same counter, so each open gets a new
    // one.
    const std::uint32_t session = ++lastSession_;
    // Started before the connection is made, because the device's events can arrive as soon as it
    // exists; a failed connection stops it again.
    realtime_->startInput(session);
    if (!connectTo(jack::listJackMidiPorts(client_->get()).sources, inputName_, true, reason)) {
        realtime_->stopInput();
        closeClientIfUnused();
        return refuseOpen("input", inputName_, reason);
    }
    stopDrain_ = false;
    // The thread keeps the sink's address, so the sink must live until closeInput() has joined it.
    drain_ = std::thread([this, sink = &sink] { drainLoop(sink); });
    inputOpen_ = true;
    return MMSYSERR_NOERROR;
}

void JackDriver::drainLoop(MidiInputSink* sink) {
    bool lossTold = false;  // several marks in a row are one loss
    bool goneTold = false;
    for (;;) {
        for (auto item = realtime_->popInput(); item.kind != JackRealtime::InputKind::None;
             item = realtime_->popInput()) {
            if (item.kind == JackRealtime::InputKind::Bytes) {
                sink->receive(item.bytes);
                // Bytes end a run of loss marks, so the next mark is told as a new loss.
                lossTold = false;
            } else if (!lossTold) {
                sink->dataLost();
                lossTold = true;
            }
        }
        // Looked at only once the ring is empty, so what was in it at the close is still
        // delivered.
        if (stopDrain_.load())
            return;
        // Tells the sink once that data may be missing, since a message may have been cut off when
        // the server went.
        if (realtime_->serverGone() && !goneTold) {
            goneTold = true;
            reportServerGone();
            sink->dataLost();
        }
        realtime_->inputWake().wait();
    }
}

void JackDriver::closeInput() {
    std::lock_guard lock(clientMutex_);
    if (!inputOpen_)
        return;
    realtime_->stopInput();  // the process callback keeps nothing more
    // Set before the post, so that the woken thread finds it and ends instead of waiting again,
    // which would block the join.
    stopDrain_ = true;
    realtime_->inputWake().post();
    drain_.join();
    // The client may live on for the output, so the connection must be broken here; a server that
    // has gone is not asked.
    if (!realtime_->serverGone())
        jack_port_disconnect(client_->get(), inPort_);
    inputOpen_ = false;
    closeClientIfUnused();
}

// ---- output ------------------------------------------------------------------

MMRESULT JackDriver::openOutput() {
    std::lock_guard lock(clientMutex_);
    if (outputOpen_)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    if (!ensureClient(reason))
        return refuseOpen("output", outputName_, reason);
    const std::uint32_t session = ++lastSession_;
    // As for input, the direction is started before it is connected and stopped again if that
    // fails.
    realtime_->startOutput(session);
    if (!connectTo(jack::listJackMidiPorts(client_->get()).destinations, outputName_, false,
                   reason)) {
        realtime_->stopOutput();
        closeClientIfUnused();
        return refuseOpen("output", outputName_, reason);
    }
    {
        std::lock_guard queueLock(sendMutex_);
        // Messages left from before this open must not go out to the new connection.
        sendQueue_.clear();
    }
    stopSend_ = false;
    sender_ = std::thread([this] { sendLoop(); });
    outputOpen_ = true;
    return MMSYSERR_NOERROR;
}

void JackDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    {
        // The lock covers only the queue; the post comes after it, so the woken thread does not
        // run into a mutex still held here.
        std::lock_guard lock(sendMutex_);
        sendQueue_.push_back({std::move(message), std::move(sent)});
    }
    realtime_->outputWake().post();
}

// Puts as much of the message into the ring as it takes now; true once all is in.
bool JackDriver::feedRing(InRing& message) {
    const std::span<const std::uint8_t> bytes(message.outgoing.bytes);
    for (;;) {
        // 10000 bytes go in as 8192 and 1808 when the byte at 8192 is a data byte; a status byte
        // there moves the cut forward in the message to an earlier place. A refused chunk leaves
        // `pushed` as it was, so the next call resumes there.
        const std::size_t length = jack::nextCut(bytes, message.pushed, jack::kChunkBytes);
        const bool last = message.pushed + length == bytes.size();
        if (!realtime_->pushOutput(bytes.subspan(message.pushed, length), message.number, last)) {
            return false;
        }
        message.pushed += length;
        if (last)
            return true;
    }
}

void JackDriver::sendLoop() {
    // Messages wholly in the ring, oldest first, until the process callback
    // has written their last chunk.
    std::deque<InRing> written;
    // Kept from one round to the next, so that a message which only partly fitted is finished
    // before another is taken.
    std::optional<InRing> feeding;
    while (!stopSend_.load()) {
        const std::uint64_t done = realtime_->messagesWritten();
        // No lock is held while `sent` runs, so it may call send(). The stop flag is tested before
        // each one, so a close waits for at most the callback now running.
        while (!written.empty() && written.front().number <= done && !stopSend_.load()) {
            const std::function<void()> sent = std::move(written.front().outgoing.sent);
            written.pop_front();
            if (sent)
                sent();
        }
        for (;;) {
            if (!feeding) {
                // Held only while one message is taken, so send() does not wait while chunks go
                // into the ring.
                std::lock_guard lock(sendMutex_);
                if (sendQueue_.empty())
                    break;
                // The count is not set back when the output opens again, so numbers keep rising
                // from one open to the next.
                feeding = InRing{std::move(sendQueue_.front()), ++lastMessage_, 0};
                sendQueue_.pop_front();
            }
            if (!feedRing(*feeding))
                break;  // the ring is full: the process callback wakes us
            // Only the number and `sent` are still needed, so the bytes are freed before the
            // message is written out.
            feeding->outgoing.bytes = {};
            written.push_back(std::move(*feeding));
            feeding.reset();
        }
        if (realtime_->serverGone())
            reportServerGone();
        realtime_->outputWake().wait();
    }
}

// Must not be called from a `sent` callback, since it joins the thread that runs them.
void JackDriver::closeOutput() {
    std::lock_guard lock(clientMutex_);
    if (!outputOpen_)
        return;
    realtime_->stopOutput();  // the process callback drops what is left in the ring
    // The flag goes before the post here too, so that the sending thread cannot miss it and wait
    // again.
    stopSend_ = true;
    realtime_->outputWake().post();
    sender_.join();
    {
        std::lock_guard queueLock(sendMutex_);
        // What was never taken off the queue is dropped, and its `sent` is not run.
        sendQueue_.clear();
    }
    if (!realtime_->serverGone())
        jack_port_disconnect(client_->get(), outPort_);
    // Cleared first, as closeClientIfUnused() keeps the client while either flag is set.
    outputOpen_ = false;
    closeClientIfUnused();
}

}  // namespace kelvara::midi
