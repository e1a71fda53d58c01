// Holds the device's answer at chosen bytes, for tests that must make a
// fault land at a known moment of an answer instead of guessing it with a
// sleep. `--hold N:BYTES` stops the first answer to a request for program N
// after BYTES bytes of it (its acknowledgement, dump and packet counted
// together; 0: before its first byte) until the device is released
// (SIGUSR1), and says on standard output:
//
//   holding N at BYTES   every byte before the point has left the device
//   answered N           every byte of that answer has left the device
//
// Over JACK a byte has left once the cycle after the one that carried it
// has begun: by then the port buffer that held it is gone, so a receiver
// that missed that cycle never sees it.
//
// It sits between the cable and the transport: the cable's chunks pass
// through it in order, and while it holds it keeps them. On release what it
// kept goes out at once, behind it the rest at the cable's pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi/drivers/sim/cable.h"

namespace kelvara::sim {

struct HoldPoint {
    int program = 0;        // 1-256
    std::size_t bytes = 0;  // into the answer
};

// "N:BYTES"; none (and the reason in `error`) when it is not one.
std::optional<HoldPoint> parseHoldPoint(const std::string& text, std::string& error);

class AnswerHold {
  public:
    explicit AnswerHold(std::vector<HoldPoint> points) : points_(std::move(points)) {}

    // An answer of `bytes` bytes to a request for `program` has gone onto
    // the cable, behind whatever was there.
    void answerQueued(int program, std::size_t bytes);

    // The cable's chunks, in order: what may go to the transport now.
    std::vector<Cable::Chunk> pass(std::vector<Cable::Chunk> chunks);

    // Lets a held answer go on; nothing when none is held.
    void release();

    // `left`: how many bytes, counted over everything the cable carried,
    // have left the device. Writes the lines above when their time has come.
    void report(std::uint64_t left);

  private:
    struct Pending {
        int program = 0;
        std::size_t bytes = 0;  // into the answer
        std::uint64_t at = 0;   // over everything the cable carried
    };
    struct Watched {
        int program = 0;
        std::uint64_t end = 0;
    };

    std::vector<HoldPoint> points_;  // not armed yet
    std::deque<Pending> pending_;    // armed, in order
    std::deque<Watched> watched_;    // answers that hold somewhere, in order
    std::deque<Cable::Chunk> kept_;
    std::uint64_t queued_ = 0;  // bytes that went onto the cable
    std::uint64_t passed_ = 0;  // bytes handed to the transport
    bool holding_ = false;
    bool announced_ = false;
};

}  // namespace kelvara::sim
