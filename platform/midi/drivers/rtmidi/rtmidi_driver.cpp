/*
 * Runs each MIDI direction through an RtMidi client and a thread of the driver's. Input goes from
 * onMessage into ring_, wake_ signals it, and drainLoop gives it to the sink. Output is queued by
 * send and written by sendLoop, which then calls the message's sent function. A set in_ or out_
 * marks a direction as open. Closing input ends the callback before the thread that reads the
 * ring; closing output ends the thread before the client it writes to.
 */
#include "platform/midi/drivers/rtmidi/rtmidi_driver.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/midi/drivers/rtmidi/port_choice.h"

namespace kelvara::midi {
namespace {

constexpr std::size_t kRingBytes = std::size_t{1} << 20;
constexpr const char* kClientName = "kelvara";

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Opens the port that `wanted` names, or returns null after saying why in
// `reason`.
template <typename Port>
std::unique_ptr<Port> openAlsaPort(const std::string& wanted, const char* portName,
                                   const std::function<void(Port&)>& beforeOpen,
                                   std::string& reason) {
    // No error callback is set, so RtMidi throws its errors, and a failure to make the client or
    // open the port ends in the one handler below, with the client already destroyed.
    try {
        auto port = std::make_unique<Port>(RtMidi::LINUX_ALSA, kClientName);
        std::vector<std::string> names;
        for (unsigned i = 0, n = port->getPortCount(); i < n; ++i) {
            names.push_back(port->getPortName(i));
        }
        if (names.empty()) {
            reason = "ALSA: no ports";
            return nullptr;
        }
        const auto index = choosePort(names, wanted);
        if (!index) {
            reason = "ALSA: no port named like '" + wanted + "'";
            return nullptr;
        }
        beforeOpen(*port);
        port->openPort(*index, portName);
        return port;
    } catch (const RtMidiError& error) {
        reason = "ALSA: " + oneLine(error.getMessage());
    }
    return nullptr;
}

}  // namespace

bool rtMidiHasAlsa() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), RtMidi::LINUX_ALSA) != apis.end();
}

RtMidiDriver::RtMidiDriver(std::string inputName, std::string outputName)
    : inputName_(std::move(inputName)), outputName_(std::move(outputName)) {
    sem_init(&wake_, 0, 0);
}

// Both closes do nothing when their side is not open. The semaphore goes last, once no thread can
// post it or wait on it.
RtMidiDriver::~RtMidiDriver() {
    closeInput();
    closeOutput();
    sem_destroy(&wake_);
}

// ---- input -------------------------------------------------------------------

MMRESULT RtMidiDriver::openInput(MidiInputSink& sink) {
    if (in_)
        return MMSYSERR_ALLOCATED;
    // Made before the port opens, because onMessage may run from then on and uses ring_ without a
    // check.
    ring_ = std::make_unique<SpscMessageRing>(kRingBytes);
    std::string reason;
    // System Exclusive on, timing and active sensing off; the callback is in
    // place before the port opens, so that nothing goes to RtMidi's queue.
    const std::function<void(RtMidiIn&)> setUp = [this](RtMidiIn& port) {
        port.ignoreTypes(false, true, true);
        port.setCallback(&RtMidiDriver::onMessage, this);
    };
    auto port = openAlsaPort<RtMidiIn>(inputName_, "in", setUp, reason);
    if (!port) {
        refuse("input", reason);
        ring_.reset();
        return inputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    }
    stopDrain_ = false;
    // What arrived before this thread starts waits in the ring. The thread keeps a pointer to the
    // sink, which must therefore live until closeInput returns.
    drain_ = std::thread([this, sink = &sink] { drainLoop(sink); });
    in_ = std::move(port);
    return MMSYSERR_NOERROR;
}

void RtMidiDriver::onMessage(double, std::vector<unsigned char>* message, void* self) {
    // RtMidi's input thread: copy, wake, return. A message that does not
    // fit the ring is lost; this thread must not wait for room.
    auto* driver = static_cast<RtMidiDriver*>(self);
    driver->ring_->push({message->data(), message->size()});
    // Posted after the push, so that the woken thread finds the message.
    sem_post(&driver->wake_);
}

void RtMidiDriver::drainLoop(MidiInputSink* sink) {
    std::vector<std::uint8_t> message;
    for (;;) {
        // Takes all there is, not one message per post. If three messages arrive during one
        // receive, this loop hands on all three, and their leftover posts cost only empty passes.
        while (ring_->pop(message)) {
            sink->receive(message);
        }
        // Looked at only after the ring came up empty, so a stop does not cut short a backlog
        // being handed on.
        if (stopDrain_.load())
            return;
        while (sem_wait(&wake_) != 0) {
            // interrupted by a signal: wait again
        }
    }
}

// Must not be called from the sink's receive: that runs on drain_, and a thread cannot join
// itself.
void RtMidiDriver::closeInput() {
    if (!in_)
        return;
    in_.reset();  // closes the port: RtMidi calls back no more
    stopDrain_ = true;
    sem_post(&wake_);
    drain_.join();
    // Brings the count back to zero for the next openInput; only after the join is nobody else
    // waiting on it.
    while (sem_trywait(&wake_) == 0) {
        // posts the drain thread did not consume
    }
    ring_.reset();
}

// ---- output ------------------------------------------------------------------

MMRESULT RtMidiDriver::openOutput() {
    if (out_)
        return MMSYSERR_ALLOCATED;
    std::string reason;
    const std::function<void(RtMidiOut&)> nothing = [](RtMidiOut&) {};
    auto port = openAlsaPort<RtMidiOut>(outputName_, "out", nothing, reason);
    if (!port) {
        refuse("output", reason);
        return outputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    }
    out_ = std::move(port);
    {
        std::lock_guard lock(sendMutex_);
        stopSend_ = false;
        // Messages that send queued while the output was closed are dropped here, and their sent
        // functions do not run.
        sendQueue_.clear();
    }
    sender_ = std::thread([this] { sendLoop(); });
    return MMSYSERR_NOERROR;
}

void RtMidiDriver::send(std::vector<std::uint8_t> message, std::function<void()> sent) {
    {
        std::lock_guard lock(sendMutex_);
        sendQueue_.push_back({std::move(message), std::move(sent)});
    }
    sendWake_.notify_one();
}

void RtMidiDriver::sendLoop() {
    std::unique_lock lock(sendMutex_);
    for (;;) {
        // The condition is tested under the lock, so a notify that comes before the wait is not
        // missed.
        sendWake_.wait(lock, [&] { return stopSend_ || !sendQueue_.empty(); });
        if (stopSend_)
            return;
        Outgoing item = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        // Unlocked during the write, so that send can queue more without waiting for ALSA.
        lock.unlock();
        // ALSA's sequencer takes a message of any length and cuts it itself.
        try {
            out_->sendMessage(item.bytes.data(), item.bytes.size());
        } catch (const RtMidiError& error) {
            // The loop goes on after a failure, so sent runs for this message as well.
            std::fprintf(stderr, "kelvara: MIDI output: %s\n", oneLine(error.getMessage()).c_str());
        }
        lock.lock();
        // A close during the write skips sent.
        if (stopSend_)
            return;
        lock.unlock();
        // Called without the lock, so that it may call send, which takes the same mutex.
        item.sent();
        lock.lock();
    }
}

// Joins the thread that runs the sent functions, so none runs after this returns, and none may
// call it.
void RtMidiDriver::closeOutput() {
    if (!out_)
        return;
    {
        std::lock_guard lock(sendMutex_);
        stopSend_ = true;
        sendQueue_.clear();
    }
    sendWake_.notify_one();
    sender_.join();
    out_.reset();
}

}  // namespace kelvara::midi
