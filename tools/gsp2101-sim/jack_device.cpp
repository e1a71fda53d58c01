#include "tools/gsp2101-sim/jack_device.h"

#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <thread>
#include <utility>

namespace kelvara::sim {
namespace {

// JACK takes one event of up to about 32 KB per port and cycle; 8 KB
// chunks with a rest cycle after each large one pass without loss.
constexpr std::size_t kChunkBytes = 8192;
constexpr std::size_t kLargeChunk = 1024;
// JACK's largest event; a stamped event or chunk carries a time in front.
constexpr std::size_t kLargestEvent = 32768;
constexpr std::size_t kStampBytes = sizeof(std::uint64_t);
constexpr auto kPoll = std::chrono::milliseconds(1);
// How far ahead run() takes bytes off the cable: more than one poll and a
// late wake-up, so that whatever crosses before a cycle is in the ring by then.
constexpr std::uint64_t kLookAheadUs = 5000;
// At cable speed a chunk holds about one period's bytes at most, so that
// holding one back delays little besides its last byte.
constexpr std::size_t kCableChunkBytes = 16;

}  // namespace

JackDevice::JackDevice(SimOptions options, std::string logPath, std::vector<HoldPoint> holds)
    : model_(options),
      cable_(options.instant),
      hold_(std::move(holds)),
      instant_(options.instant),
      input_(model_, cable_, hold_, instant_, log_) {
    cycleChunk_.reserve(kStampBytes + 2 * kChunkBytes);
    stampedEvent_.reserve(kStampBytes + kLargestEvent);
    if (!logPath.empty())
        log_.open(logPath, std::ios::trunc);
}

JackDevice::~JackDevice() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

bool JackDevice::open(const std::string& clientName) {
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) {
        std::fprintf(stderr, "gsp2101-sim: no JACK server answers (status 0x%x)\n",
                     static_cast<unsigned>(status));
        return false;
    }
    in_ = jack_port_register(client_, "gsp2101-in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "gsp2101-out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (in_ == nullptr || out_ == nullptr) {
        std::fprintf(stderr, "gsp2101-sim: cannot register the MIDI ports\n");
        return false;
    }
    jack_set_process_callback(client_, &JackDevice::process, this);
    jack_on_shutdown(client_, &JackDevice::serverGone, this);
    if (jack_activate(client_) != 0) {
        std::fprintf(stderr, "gsp2101-sim: cannot activate the JACK client\n");
        return false;
    }
    return true;
}

int JackDevice::process(jack_nframes_t frames, void* self) {
    return static_cast<JackDevice*>(self)->processCycle(frames);
}

void JackDevice::serverGone(void* self) {
    static_cast<JackDevice*>(self)->serverGone_ = true;
}

std::uint64_t JackDevice::nowUs() const {
    // steady_clock reads the monotonic clock without a system call or a
    // lock, so the real-time thread may use it.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

int JackDevice::processCycle(jack_nframes_t frames) {
    const std::uint64_t cycleUs = nowUs();
    passed_.store(sent_.load(std::memory_order_relaxed), std::memory_order_relaxed);

    void* input = jack_port_get_buffer(in_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(input);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, input, i) != 0)
            continue;
        if (event.size > kLargestEvent) {
            lostEvents_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        stampedEvent_.resize(kStampBytes + event.size);  // within the reserve
        std::memcpy(stampedEvent_.data(), &cycleUs, kStampBytes);
        std::memcpy(stampedEvent_.data() + kStampBytes, event.buffer, event.size);
        if (!received_.push(stampedEvent_)) {
            lostEvents_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    void* output = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(output);
    if (restNextCycle_) {
        restNextCycle_ = false;
        return 0;
    }
    // Small chunks (cable speed) go several to a cycle, up to kChunkBytes;
    // a large one goes alone and the next cycle rests. A chunk that has not
    // crossed yet waits, and everything behind it.
    std::size_t written = 0;
    while (chunkHeld_ || outgoing_.pop(cycleChunk_)) {
        chunkHeld_ = false;
        std::uint64_t crossedUs = 0;
        std::memcpy(&crossedUs, cycleChunk_.data(), kStampBytes);
        const std::size_t size = cycleChunk_.size() - kStampBytes;
        if (crossedUs > cycleUs || (written > 0 && written + size > kChunkBytes)) {
            chunkHeld_ = true;
            break;
        }
        if (jack_midi_event_write(output, 0, cycleChunk_.data() + kStampBytes, size) == 0) {
            sent_.fetch_add(size, std::memory_order_relaxed);
        } else {
            lostEvents_.fetch_add(1, std::memory_order_relaxed);
        }
        written += size;
        if (size > kLargeChunk) {
            restNextCycle_ = true;
            break;
        }
    }
    return 0;
}

void JackDevice::run(const std::atomic<bool>& stop, std::atomic<bool>& release, pid_t parent) {
    std::vector<std::uint8_t> event;
    std::deque<Bytes> waiting;  // stamped chunks taken off the cable, not yet in the ring
    while (!stop.load() && !serverGone_.load() && (parent == 0 || getppid() == parent)) {
        while (received_.pop(event) && event.size() >= kStampBytes) {
            std::uint64_t cameUs = 0;
            std::memcpy(&cameUs, event.data(), kStampBytes);
            const std::span<const std::uint8_t> bytes(event.data() + kStampBytes,
                                                      event.size() - kStampBytes);
            input_.receive(bytes, cameUs);
        }
        if (release.exchange(false))
            hold_.release();
        const std::uint64_t until = instant_ ? nowUs() : nowUs() + kLookAheadUs;
        for (auto& chunk :
             hold_.pass(cable_.take(until, instant_ ? kChunkBytes : kCableChunkBytes))) {
            Bytes stamped(kStampBytes + chunk.bytes.size());
            std::memcpy(stamped.data(), &chunk.crossedUs, kStampBytes);
            std::memcpy(stamped.data() + kStampBytes, chunk.bytes.data(), chunk.bytes.size());
            waiting.push_back(std::move(stamped));
        }
        while (!waiting.empty() && outgoing_.push(waiting.front())) waiting.pop_front();
        hold_.report(passed_.load(std::memory_order_relaxed));
        std::this_thread::sleep_for(kPoll);
    }
    if (lostEvents_.load() != 0) {
        std::fprintf(stderr, "gsp2101-sim: %llu MIDI events lost\n",
                     static_cast<unsigned long long>(lostEvents_.load()));
    }
}

}  // namespace kelvara::sim
