// The JACK driver's output client as its JACK threads see it, and the
// lock-free way into it. One writing thread of the driver's puts chunks of
// numbered messages into a bounded ring; the process callback writes them
// into the output port, at most 8 KB a cycle with a cycle of rest after a
// large event, and tells which message it wrote last. It neither allocates,
// locks nor does I/O. Cycles this client missed are counted for the input
// side, which marks them as a loss: what was written then may be gone.
//
// Made for one open of the output and gone after its client closed: what a
// closed output left in the ring is never sent.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/concurrency/spsc_message_ring.h"
#include "platform/midi/drivers/jack/cycle_watch.h"
#include "platform/midi/drivers/jack/device_watch.h"
#include "platform/midi/drivers/jack/loss_counters.h"
#include "platform/midi/drivers/jack/wake_up.h"

namespace kelvara::midi::jack {

class JackOutputSide {
  public:
    static constexpr std::size_t kRingBytes = std::size_t{64} << 10;

    // `wake` is posted from JACK's threads; it outlives the side.
    JackOutputSide(LossCounters& counters, WakeUp& wake);

    JackOutputSide(const JackOutputSide&) = delete;
    JackOutputSide& operator=(const JackOutputSide&) = delete;

    // Sets the callbacks on `client` for its port `out`; before it is activated.
    void attach(jack_client_t* client, jack_port_t* out);

    // ---- the writing thread (one at a time) -----------------------------------
    // One chunk (at most kChunkBytes, as the process callback holds no
    // more) of message `message`; false when the ring has no room now.
    // Messages are numbered upwards from 1.
    bool push(std::span<const std::uint8_t> chunk, std::uint64_t message, bool lastChunk);
    // The number of the last message whose last chunk is in a port buffer.
    std::uint64_t messagesWritten() const {
        return messagesWritten_.load(std::memory_order_acquire);
    }
    // Posted when the process callback took chunks or finished a message,
    // and when the server went away.
    WakeUp& wake() { return wake_; }

    // Process cycles begun so far; the first is 1.
    std::uint64_t cyclesBegun() const { return cycles_.load(std::memory_order_acquire); }
    // No output is written in a cycle before `cycle`, nor before the graph
    // a cycle runs has the port connected: a connection made now carries
    // data from the cycle that begins after it at the earliest (measured on
    // jackd2 and PipeWire), and later where clients run late (jackd keeps
    // the graph it has while a cycle is unfinished); what is written before
    // would be lost.
    void holdUntil(std::uint64_t cycle);
    bool serverGone() const { return serverGone_.load(std::memory_order_acquire); }
    // The device's port and the connection to it, watched once connected.
    DeviceWatch& deviceWatch() { return deviceWatch_; }

  private:
    static int process(jack_nframes_t frames, void* self);
    static void shutdown(jack_status_t, const char*, void* self);

    bool runCycle(jack_nframes_t frames);  // true when it made progress

    LossCounters& counters_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<std::uint64_t> writeFromCycle_{0};
    std::atomic<bool> serverGone_{false};
    DeviceWatch deviceWatch_;

    platform::SpscMessageRing ring_{kRingBytes};
    std::atomic<std::uint64_t> messagesWritten_{0};
    WakeUp& wake_;
    std::vector<std::uint8_t> pushEntry_;  // the writing thread's

    // The process callback's own state; reserved up front, never grown there.
    std::vector<std::uint8_t> chunk_;
    bool holdingChunk_ = false;
    std::size_t chunkWritten_ = 0;
    bool restCycle_ = false;
    bool connectionLive_ = false;
    CycleWatch cycleWatch_;
};

}  // namespace kelvara::midi::jack
