// A MIDI cable from the simulated device: messages queue up and cross one
// after another at a MIDI cable's pace (platform/midi/winmm/midi_bytes.h), or at once when
// the device is told to be instant. The caller brings the time.
//
// take() hands out what has crossed by nowUs (which may lie ahead, for a
// caller that releases each chunk at its crossedUs itself), cut into chunks of at most maxChunk
// bytes that never span two messages; a chunk after the first of a message
// never starts with a byte above 0x7F, so that a receiver that reassembles
// chunks by their first byte cannot take it for a new message. A reply that
// lost bytes is cut where they went, and the chunk before says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/midi/drivers/sim/simulated_device.h"
#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::sim {

class Cable {
  public:
    static constexpr std::uint64_t kMicrosPerByte = midi::kCableMicrosPerByte;

    explicit Cable(bool instant) : instant_(instant) {}

    // Queues replies behind what is queued; the first waits its delay from nowUs.
    void enqueue(std::uint64_t nowUs, std::vector<Reply> replies);

    struct Chunk {
        Bytes bytes;
        bool endsMessage = false;
        bool lossAfter = false;       // bytes were lost right after this chunk
        std::uint64_t crossedUs = 0;  // when its last byte has crossed
    };
    std::vector<Chunk> take(std::uint64_t nowUs, std::size_t maxChunk);

    // When the next byte will have crossed; empty when nothing is queued.
    std::optional<std::uint64_t> nextDueUs() const;

    std::uint64_t bytesSent() const { return bytesSent_; }

  private:
    struct Entry {
        Bytes bytes;
        std::uint64_t readyUs = 0;
        std::size_t sent = 0;
        std::optional<std::size_t> lossAt;
    };

    std::uint64_t startOf(const Entry& entry) const;
    std::size_t crossedBy(const Entry& entry, std::uint64_t nowUs) const;

    bool instant_;
    std::deque<Entry> queue_;
    std::uint64_t lineFreeUs_ = 0;   // when the last finished message ended
    std::uint64_t headStartUs_ = 0;  // when the head started, once it has
    bool headStarted_ = false;
    std::uint64_t bytesSent_ = 0;
};

}  // namespace kelvara::sim
