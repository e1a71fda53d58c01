/*
 * Plays the device's side of a MIDI link as a JACK client with one input and one output port. The
 * test's threads and JACK's process thread meet in two queues: the process callback pushes
 * arriving events into one and takes events to send from the other. A reader drains the first into
 * a history kept since construction. An atomic byte count per cycle switches the output to an
 * unending message instead.
 */
#include "tests/platform/midi/drivers/jack/jack_peer.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace kelvara::test {
namespace {

constexpr std::size_t kEventBytes = 8000;
constexpr std::size_t kLargestEvent = 65536;

}  // namespace

JackPeer::JackPeer(const std::string& wantedName) {
    // Reserved before activation, so that the process callback can fill both buffers without
    // allocating.
    event_.reserve(kLargestEvent);
    streamBytes_.reserve(kLargestEvent);
    jack_status_t status{};
    client_ = jack_client_open(wantedName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr)
        return;
    // JACK may have altered a name already in use, so the granted one is kept.
    name_ = jack_get_client_name(client_);
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackPeer::process, this);
    if (in_ == nullptr || out_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        // Null tells the destructor that nothing is left to close.
        client_ = nullptr;
    }
}

JackPeer::~JackPeer() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

std::chrono::microseconds JackPeer::period() const {
    return std::chrono::microseconds(std::uint64_t{jack_get_buffer_size(client_)} * 1000000 /
                                     jack_get_sample_rate(client_));
}

// Rounded up so the stream keeps pace with a cable: 1024 frames at 48,000 Hz last 21,333 µs, which
// gives 66 + 1 = 67 bytes.
std::size_t JackPeer::cableBytesPerCycle() const {
    // 3,125 bytes a second.
    return static_cast<std::size_t>(period().count() * 3125 / 1000000) + 1;
}

int JackPeer::process(jack_nframes_t frames, void* self) {
    static_cast<JackPeer*>(self)->runCycle(frames);
    return 0;
}

void JackPeer::runCycle(jack_nframes_t frames) {
    void* input = jack_port_get_buffer(in_, frames);
    for (jack_nframes_t i = 0, n = jack_midi_get_event_count(input); i < n; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, input, i) == 0) {
            incoming_.push({event.buffer, event.size});
            events_.fetch_add(1);
        }
    }
    void* output = jack_port_get_buffer(out_, frames);
    // A port buffer must be cleared in every cycle before anything is written, even when nothing
    // follows.
    jack_midi_clear_buffer(output);
    if (const std::size_t perCycle = streamPerCycle_.load(); perCycle > 0) {
        // Data bytes only, behind one F0: a message that never ends.
        streamBytes_.clear();
        if (!streamStarted_)
            streamBytes_.push_back(0xF0);
        // Stays set when streaming pauses, so a later stream continues the same message without a
        // second F0.
        streamStarted_ = true;
        for (std::size_t i = 0; i < perCycle && streamBytes_.size() < kLargestEvent; ++i) {
            streamBytes_.push_back(static_cast<std::uint8_t>(i & 0x7F));
        }
        for (std::size_t at = 0; at < streamBytes_.size(); at += kEventBytes) {
            const std::size_t size = std::min(kEventBytes, streamBytes_.size() - at);
            // Only bytes JACK accepted are counted, so a full port buffer does not look like loss
            // on the way.
            if (jack_midi_event_write(output, 0, streamBytes_.data() + at, size) == 0) {
                streamed_.fetch_add(size);
            }
        }
        // Queued messages wait while the stream runs.
        return;
    }
    // One queued event goes out per cycle, and one over 1024 bytes is followed by an empty cycle:
    // 8193 bytes leave as 8000, a pause, then 193.
    if (resting_) {
        resting_ = false;
        return;
    }
    if (outgoing_.pop(event_)) {  // within the reserve
        jack_midi_event_write(output, 0, event_.data(), event_.size());
        resting_ = event_.size() > 1024;
    }
}

void JackPeer::send(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kEventBytes) {
        const std::size_t size = std::min(kEventBytes, bytes.size() - at);
        // Blocks until the process callback makes room, so it needs an active client.
        while (!outgoing_.push({bytes.data() + at, size})) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void JackPeer::streamEndlessMessage(std::size_t perCycle) {
    streamPerCycle_ = perCycle;
}

std::vector<std::vector<std::uint8_t>> JackPeer::receivedEvents() {
    // The lock keeps concurrent readers from draining the queue together and mixing up the
    // history's order.
    std::lock_guard lock(receivedMutex_);
    std::vector<std::uint8_t> event;
    while (incoming_.pop(event)) received_.push_back(event);
    return received_;
}

std::vector<std::uint8_t> JackPeer::received() {
    std::vector<std::uint8_t> bytes;
    for (const auto& event : receivedEvents())
        bytes.insert(bytes.end(), event.begin(), event.end());
    return bytes;
}

std::vector<std::string> JackPeer::connectionsOf(const std::string& port) const {
    std::vector<std::string> names;
    jack_port_t* found = jack_port_by_name(client_, port.c_str());
    if (found == nullptr)
        return names;
    // Null when the port has no connections, which gives an empty list, as an unknown port does.
    const char** connected = jack_port_get_all_connections(client_, found);
    for (std::size_t i = 0; connected != nullptr && connected[i] != nullptr; ++i) {
        names.emplace_back(connected[i]);
    }
    jack_free(connected);
    return names;
}

bool JackPeer::setAlias(const std::string& alias) {
    return jack_port_set_alias(out_, alias.c_str()) == 0;
}

// Counts from construction, so callers add what had arrived before; each poll also drains the
// queue.
bool JackPeer::waitForBytes(std::size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (received().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kelvara::test
