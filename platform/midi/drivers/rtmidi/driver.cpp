#include "platform/midi/drivers/rtmidi/driver.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/midi/drivers/common/library_noise.h"
#include "platform/midi/drivers/rtmidi/rtmidi_clients.h"
#include "platform/midi/drivers/rtmidi/rtmidi_messages.h"
#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi {
namespace {

using rtmidi::listBoth;
using rtmidi::makePort;
using rtmidi::oneLine;

constexpr std::size_t kRingBytes = std::size_t{1} << 20;

// A ring entry: its kind (1 byte), the losses noticed when it came (8),
// then the message.
constexpr std::uint8_t kWhole = 0;
constexpr std::uint8_t kAfterLoss = 1;
constexpr std::size_t kLossesAt = 1;
constexpr std::size_t kHeader = kLossesAt + sizeof(std::uint64_t);

void onInputError(RtMidiError::Type, const std::string& text, void* self) {
    static_cast<RtMidiDriver*>(self)->libraryError(text, false);
}

void onOutputError(RtMidiError::Type, const std::string& text, void* self) {
    static_cast<RtMidiDriver*>(self)->libraryError(text, true);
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

RtMidiDriver::~RtMidiDriver() {
    closeInput();
    closeOutput();
    sem_destroy(&wake_);
}

void RtMidiDriver::libraryError(const std::string& text, bool output) {
    noise::libraryMessage("RtMidi", oneLine(text));
    {
        std::lock_guard lock(errorMutex_);
        lastError_ = oneLine(text);
    }
    if (output && sending_.load())
        lossNoticed();  // a request that did not go out
}

std::string RtMidiDriver::takeLastError() {
    std::lock_guard lock(errorMutex_);
    return std::exchange(lastError_, std::string());
}

void RtMidiDriver::lossNoticed() {
    lossesNoticed_.fetch_add(1);
    sem_post(&wake_);
}

// ---- input -------------------------------------------------------------------

template <typename Port, typename Other>
std::unique_ptr<Port> RtMidiDriver::chosenPort(bool input, std::string& name, unsigned& index) {
    std::string problem;
    auto port = makePort<Port>(input ? &onInputError : &onOutputError, this, problem);
    if (!port) {
        refuse(input, "ALSA: " + problem);
        return nullptr;
    }
    std::vector<PortInfo> own;
    std::vector<PortInfo> other;
    listBoth<Port, Other>(*port, own, other);
    const PortChoice choice = input ? choosePorts(own, other, inputName_, outputName_)
                                    : choosePorts(other, own, inputName_, outputName_);
    const std::optional<std::size_t> chosen = input ? choice.input : choice.output;
    if (!chosen) {
        refuse(input, "ALSA: " + (input ? choice.inputProblem : choice.outputProblem));
        return nullptr;
    }
    name = own[*chosen].name;
    index = static_cast<unsigned>(*chosen);
    return port;
}

template <typename Port>
bool RtMidiDriver::openChosen(Port& port, unsigned index, const std::string& name, bool input) {
    takeLastError();
    port.openPort(index, input ? "in" : "out");
    if (port.isPortOpen())
        return true;
    // With an error callback set, RtMidi reports a failed open there.
    const std::string error = takeLastError();
    refuse(input, "ALSA: cannot open " + name + (error.empty() ? "" : " (" + error + ")"));
    return false;
}

MMRESULT RtMidiDriver::openInput(MidiInputSink& sink) {
    if (in_)
        return MMSYSERR_ALLOCATED;
    const MMRESULT refused = inputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    std::string name;
    unsigned index = 0;
    auto port = chosenPort<RtMidiIn, RtMidiOut>(true, name, index);
    if (!port)
        return refused;

    ring_ = std::make_unique<SpscMessageRing>(kRingBytes);
    lossesMarked_ = lossesReported_ = lossesNoticed_.load();
    // RtMidi says on std::cerr, from its input thread, when input was lost.
    lossListener_ = std::make_unique<noise::CerrListener>([this](std::string_view line) {
        if (meansInputLoss(line))
            lossNoticed();
    });
    // System Exclusive on, timing and active sensing off; the callback is in
    // place before the port opens, so that nothing goes to RtMidi's queue.
    port->ignoreTypes(false, true, true);
    port->setCallback(&RtMidiDriver::onMessage, this);
    if (!openChosen(*port, index, name, true)) {
        port.reset();
        lossListener_.reset();
        ring_.reset();
        return refused;
    }
    stopDrain_ = false;
    drain_ = std::thread([this, sink = &sink] { drainLoop(sink); });
    in_ = std::move(port);
    reportOpened(true, {DriverKind::Alsa, name});
    return MMSYSERR_NOERROR;
}

void RtMidiDriver::onMessage(double, std::vector<unsigned char>* message, void* self) {
    // RtMidi's input thread: copy, wake, return. A message that does not
    // fit the ring is lost; this thread must not wait for room.
    auto* driver = static_cast<RtMidiDriver*>(self);
    const std::uint64_t noticed = driver->lossesNoticed_.load();
    const bool afterLoss = noticed != driver->lossesMarked_;
    driver->lossesMarked_ = noticed;
    std::vector<std::uint8_t> entry(kHeader + message->size());
    entry[0] = afterLoss ? kAfterLoss : kWhole;
    std::memcpy(entry.data() + kLossesAt, &noticed, sizeof noticed);
    std::memcpy(entry.data() + kHeader, message->data(), message->size());
    if (!driver->ring_->push(entry))
        driver->lossNoticed();
    sem_post(&driver->wake_);
}

void RtMidiDriver::drainLoop(MidiInputSink* sink) {
    std::vector<std::uint8_t> entry;
    for (;;) {
        while (ring_->pop(entry)) {
            if (entry.size() <= kHeader)
                continue;
            const std::span<const std::uint8_t> message =
                std::span<const std::uint8_t>(entry).subspan(kHeader);
            if (entry[0] == kAfterLoss) {
                // RtMidi joined what came around the hole into one message:
                // the loss is placed inside it, which damages it.
                sink->receive(message.first(1));
                sink->dataLost();
                sink->receive(message.subspan(1));
                std::uint64_t losses = 0;
                std::memcpy(&losses, entry.data() + kLossesAt, sizeof losses);
                lossesReported_ = std::max(lossesReported_, losses);
            } else {
                sink->receive(message);
            }
        }
        // A loss with no message after it yet (or none at all) is reported
        // on its own.
        if (const std::uint64_t noticed = lossesNoticed_.load(); noticed > lossesReported_) {
            lossesReported_ = noticed;
            sink->dataLost();
        }
        if (stopDrain_.load())
            return;
        while (sem_wait(&wake_) != 0) {
            // interrupted by a signal: wait again
        }
    }
}

void RtMidiDriver::closeInput() {
    if (!in_)
        return;
    in_.reset();  // closes the port: RtMidi calls back no more
    lossListener_.reset();
    stopDrain_ = true;
    sem_post(&wake_);
    drain_.join();
    while (sem_trywait(&wake_) == 0) {
        // posts the drain thread did not consume
    }
    ring_.reset();
}

// ---- output ------------------------------------------------------------------

MMRESULT RtMidiDriver::openOutput() {
    if (out_)
        return MMSYSERR_ALLOCATED;
    const MMRESULT refused = outputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    std::string name;
    unsigned index = 0;
    auto port = chosenPort<RtMidiOut, RtMidiIn>(false, name, index);
    if (!port || !openChosen(*port, index, name, false))
        return refused;
    out_ = std::move(port);
    {
        std::lock_guard lock(sendMutex_);
        stopSend_ = false;
        sendQueue_.clear();
    }
    sender_ = std::thread([this] { sendLoop(); });
    reportOpened(false, {DriverKind::Alsa, name});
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
        sendWake_.wait(lock, [&] { return stopSend_ || !sendQueue_.empty(); });
        if (stopSend_)
            return;
        Outgoing item = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        lock.unlock();
        // ALSA's sequencer takes a message of any length and cuts it itself.
        // A failure comes through the error callback (RtMidi throws no more
        // once one is set): a loss.
        sending_ = true;
        out_->sendMessage(item.bytes.data(), item.bytes.size());
        sending_ = false;
        lock.lock();
        if (stopSend_)
            return;
        lock.unlock();
        item.sent();
        lock.lock();
    }
}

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
