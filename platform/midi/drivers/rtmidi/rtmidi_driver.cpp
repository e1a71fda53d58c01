#include "platform/midi/drivers/rtmidi/rtmidi_driver.h"

#include <RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/midi/drivers/rtmidi/port_choice.h"

namespace kelvara::midi {
namespace {

constexpr std::size_t kRingBytes = std::size_t{1} << 20;
// At least one JACK period between chunks; 25 ms covers periods up to 1024
// frames at 44.1 kHz and more.
constexpr auto kChunkPause = std::chrono::milliseconds(25);
constexpr const char* kClientName = "kelvara";
// JACK makes a new connection live only some cycles after it was asked for;
// what is sent before is lost. An open waits this long for it.
constexpr auto kConnectionSettle = std::chrono::milliseconds(100);

RtMidi::Api apiOf(RtMidiBackend backend) {
    return backend == RtMidiBackend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

const char* nameOf(RtMidiBackend backend) {
    return backend == RtMidiBackend::Alsa ? "ALSA" : "JACK";
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Opens the first port that the backends offer and `wanted` names, or
// returns null after adding why to `reasons`.
template <typename Port>
std::unique_ptr<Port> openFirstPort(const std::vector<RtMidiBackend>& backends,
                                    const std::string& wanted, const char* portName,
                                    const std::function<void(Port&)>& beforeOpen,
                                    RtMidiBackend& chosen, std::string& reasons) {
    for (RtMidiBackend backend : backends) {
        const std::string label = nameOf(backend);
        if (!reasons.empty())
            reasons += "; ";
        try {
            auto port = std::make_unique<Port>(apiOf(backend), kClientName);
            std::vector<std::string> names;
            for (unsigned i = 0, n = port->getPortCount(); i < n; ++i) {
                names.push_back(port->getPortName(i));
            }
            if (names.empty()) {
                reasons += label + ": no ports" +
                           (backend == RtMidiBackend::Jack ? " (is a JACK server running?)" : "");
                continue;
            }
            // RtMidi does not check the index on JACK: the choice is checked here.
            const auto index = choosePort(names, wanted);
            if (!index) {
                reasons += label + ": no port named like '" + wanted + "'";
                continue;
            }
            beforeOpen(*port);
            port->openPort(*index, portName);
            chosen = backend;
            reasons.clear();
            return port;
        } catch (const RtMidiError& error) {
            reasons += label + ": " + oneLine(error.getMessage());
        }
    }
    return nullptr;
}

}  // namespace

std::vector<RtMidiBackend> compiledBackends() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::vector<RtMidiBackend> backends;
    for (RtMidiBackend backend : {RtMidiBackend::Alsa, RtMidiBackend::Jack}) {
        if (std::find(apis.begin(), apis.end(), apiOf(backend)) != apis.end()) {
            backends.push_back(backend);
        }
    }
    return backends;
}

RtMidiDriver::RtMidiDriver(std::vector<RtMidiBackend> backends, std::string inputName,
                           std::string outputName)
    : backends_(std::move(backends)),
      inputName_(std::move(inputName)),
      outputName_(std::move(outputName)) {
    sem_init(&wake_, 0, 0);
}

RtMidiDriver::~RtMidiDriver() {
    closeInput();
    closeOutput();
    sem_destroy(&wake_);
}

// ---- input -------------------------------------------------------------------

MMRESULT RtMidiDriver::openInput(MidiInputSink& sink) {
    if (in_)
        return MMSYSERR_ALLOCATED;
    ring_ = std::make_unique<SpscMessageRing>(kRingBytes);
    RtMidiBackend chosen{};
    std::string reasons;
    // System Exclusive on, timing and active sensing off; the callback is in
    // place before the port opens, so that nothing goes to RtMidi's queue.
    const std::function<void(RtMidiIn&)> setUp = [this](RtMidiIn& port) {
        port.ignoreTypes(false, true, true);
        port.setCallback(&RtMidiDriver::onMessage, this);
    };
    auto port = openFirstPort<RtMidiIn>(backends_, inputName_, "in", setUp, chosen, reasons);
    if (!port) {
        refuse("input", reasons);
        ring_.reset();
        return inputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    }
    stopDrain_ = false;
    drain_ = std::thread([this, sink = &sink] { drainLoop(sink); });
    in_ = std::move(port);
    return MMSYSERR_NOERROR;
}

void RtMidiDriver::onMessage(double, std::vector<unsigned char>* message, void* self) {
    // On JACK this is the real-time thread: copy, wake, return. A message
    // that does not fit the ring is lost; this thread must not wait for room.
    auto* driver = static_cast<RtMidiDriver*>(self);
    driver->ring_->push({message->data(), message->size()});
    sem_post(&driver->wake_);
}

void RtMidiDriver::drainLoop(MidiInputSink* sink) {
    std::vector<std::uint8_t> message;
    for (;;) {
        while (ring_->pop(message)) {
            sink->receive(message);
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
    RtMidiBackend chosen{};
    std::string reasons;
    const std::function<void(RtMidiOut&)> nothing = [](RtMidiOut&) {};
    auto port = openFirstPort<RtMidiOut>(backends_, outputName_, "out", nothing, chosen, reasons);
    if (!port) {
        refuse("output", reasons);
        return outputName_.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    }
    out_ = std::move(port);
    outIsJack_ = chosen == RtMidiBackend::Jack;
    if (outIsJack_)
        std::this_thread::sleep_for(kConnectionSettle);
    {
        std::lock_guard lock(sendMutex_);
        stopSend_ = false;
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
        sendWake_.wait(lock, [&] { return stopSend_ || !sendQueue_.empty(); });
        if (stopSend_)
            return;
        Outgoing item = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        transmit(item.bytes, lock);
        if (stopSend_)
            return;
        lock.unlock();
        item.sent();
        lock.lock();
    }
}

// Called and returns with `lock` held; sends with it released.
void RtMidiDriver::transmit(const std::vector<std::uint8_t>& bytes,
                            std::unique_lock<std::mutex>& lock) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.size();
        if (outIsJack_ && end - start > kChunkBytes) {
            end = start + kChunkBytes;
            // A chunk that starts with a status byte would be taken for a
            // message of its own by the receiving side.
            while (end < bytes.size() && bytes[end] >= 0x80) ++end;
        }
        lock.unlock();
        try {
            out_->sendMessage(bytes.data() + start, end - start);
        } catch (const RtMidiError& error) {
            std::fprintf(stderr, "kelvara: MIDI output: %s\n", oneLine(error.getMessage()).c_str());
        }
        lock.lock();
        start = end;
        if (start < bytes.size() &&
            sendWake_.wait_for(lock, kChunkPause, [&] { return stopSend_; })) {
            return;
        }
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
