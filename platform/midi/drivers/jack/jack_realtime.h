// The part of the JACK driver that runs in JACK's threads, and the lock-free
// ways in and out of it. The process callback copies each input event into
// a bounded ring and writes output chunks from another, at most 8 KB a
// cycle; it neither allocates, locks nor does I/O. It also watches for
// signs that data was lost (cycles this client missed, a full ring, events
// JACK could not deliver, JACK's xrun callback) and puts a loss mark into
// the input ring where it noticed, so that the reading side learns of a
// loss in its place among the bytes.
//
// Each open of a direction is a session with a number of its own; ring
// entries carry it, so that whatever a closed session left in a ring is
// dropped instead of reaching the next one, without waiting for a cycle.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/concurrency/spsc_message_ring.h"
#include "platform/midi/drivers/jack/loss_counters.h"
#include "platform/midi/drivers/jack/wake_up.h"

namespace kelvara::midi::jack {

class JackRealtime {
  public:
    // Bytes the input ring holds: a second of a 30 KB/s flood stays well in.
    static constexpr std::size_t kInputRingBytes = std::size_t{1} << 20;
    static constexpr std::size_t kOutputRingBytes = std::size_t{64} << 10;
    // The largest input event kept; JACK2's largest is 32,720 bytes.
    static constexpr std::size_t kLargestInputEvent = std::size_t{64} << 10;

    explicit JackRealtime(LossCounters& counters);

    JackRealtime(const JackRealtime&) = delete;
    JackRealtime& operator=(const JackRealtime&) = delete;

    // Sets the callbacks on `client` for its ports; before it is activated.
    void attach(jack_client_t* client, jack_port_t* in, jack_port_t* out);

    // ---- input, read by one thread at a time ----------------------------------
    enum class InputKind { None, Bytes, Loss };
    struct InputItem {
        InputKind kind = InputKind::None;
        std::span<const std::uint8_t> bytes;  // valid until the next pop
    };
    // session: not 0. Events are kept from the next cycle on.
    void startInput(std::uint32_t session);
    void stopInput();
    // The oldest entry of the open session; older sessions' are skipped.
    InputItem popInput();
    // Posted when input entries came, and when the server went away.
    WakeUp& inputWake() { return inputWake_; }

    // ---- output, written by one thread at a time ------------------------------
    void startOutput(std::uint32_t session);
    void stopOutput();  // what is not written yet is dropped
    // One chunk (at most kChunkBytes, as the process callback holds no
    // more) of message `message`; false when the ring has no room now.
    // Messages are numbered upwards.
    bool pushOutput(std::span<const std::uint8_t> chunk, std::uint64_t message, bool lastChunk);
    // The number of the last message whose last chunk is in a port buffer.
    std::uint64_t messagesWritten() const {
        return messagesWritten_.load(std::memory_order_acquire);
    }
    // Posted when the process callback took chunks or finished a message,
    // and when the server went away.
    WakeUp& outputWake() { return outputWake_; }

    // ---- both -----------------------------------------------------------------
    // Process cycles begun so far; the first is 1.
    std::uint64_t cyclesBegun() const { return cycles_.load(std::memory_order_acquire); }
    // No output is written in a cycle before `cycle`: a connection made now
    // carries data from the cycle that begins after it (measured on jackd2
    // and PipeWire), and what is written before would be lost.
    void holdOutputUntil(std::uint64_t cycle);
    bool serverGone() const { return serverGone_.load(std::memory_order_acquire); }

  private:
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);
    static void shutdown(jack_status_t, const char*, void* self);

    void runCycle(jack_nframes_t frames);
    void checkForMissedCycles(jack_nframes_t frames);
    bool readInput(jack_nframes_t frames);  // true when it stored something
    bool pushLossMark(std::uint32_t session);
    bool writeOutput(jack_nframes_t frames, std::uint64_t cycle);  // true when it made progress

    LossCounters& counters_;
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;

    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<std::uint64_t> outputFromCycle_{0};
    std::atomic<bool> serverGone_{false};

    // Input: the process callback produces, one reading thread consumes.
    std::atomic<std::uint32_t> inputSession_{0};
    SpscMessageRing inputRing_{kInputRingBytes};
    WakeUp inputWake_;
    std::vector<std::uint8_t> readEntry_;  // the reading thread's

    // Output: one writing thread produces, the process callback consumes.
    std::atomic<std::uint32_t> outputSession_{0};
    SpscMessageRing outputRing_{kOutputRingBytes};
    std::atomic<std::uint64_t> messagesWritten_{0};
    WakeUp outputWake_;
    std::vector<std::uint8_t> pushEntry_;  // the writing thread's

    // The process callback's own state; reserved up front, never grown there.
    std::vector<std::uint8_t> stagedEvent_;
    std::vector<std::uint8_t> chunk_;
    bool holdingChunk_ = false;
    std::size_t chunkWritten_ = 0;
    bool restCycle_ = false;
    std::uint32_t inputSessionSeen_ = 0;
    bool lossPending_ = false;
    std::uint64_t xrunsSeen_ = 0;
    bool framesSeen_ = false;
    jack_nframes_t lastFrameTime_ = 0;
    jack_nframes_t lastPeriod_ = 0;
};

}  // namespace kelvara::midi::jack
