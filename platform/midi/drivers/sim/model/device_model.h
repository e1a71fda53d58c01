// The simulated GSP-2101's behaviour: it reads the bytes that reach its
// input, and for every program dump request (F0 00 00 10 00 41 01 bank
// number F7) says what it answers, misbehaving as its options tell it. A
// program dump it receives is stored into its slot (see DumpReception) and
// answers the next request for that program. Time and transport are the
// caller's (see Cable).
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/midi/drivers/sim/model/dump_reception.h"
#include "platform/midi/drivers/sim/model/program_bank.h"
#include "platform/midi/drivers/sim/model/program_memory.h"
#include "platform/midi/drivers/sim/model/sim_options.h"

namespace kelvara::sim {

struct Reply {
    Reply() = default;
    Reply(std::uint32_t delay, Bytes message, std::optional<std::size_t> loss = std::nullopt)
        : delayMs(delay), bytes(std::move(message)), lossAt(loss) {}

    std::uint32_t delayMs = 0;  // wait before it starts, after what comes before it
    Bytes bytes;
    // Bytes were lost here, between bytes[0, lossAt) and the rest: what the
    // receiving driver would report as a loss at that point.
    std::optional<std::size_t> lossAt;
};

class DeviceModel {
  public:
    explicit DeviceModel(SimOptions options);

    // The answers to the requests completed by these bytes, in order.
    std::vector<Reply> receive(std::span<const std::uint8_t> bytes);

    std::uint64_t bytesReceived() const { return bytesReceived_; }
    std::uint64_t requestsAnswered() const { return requests_; }
    const SimOptions& options() const { return options_; }
    const ProgramMemory& memory() const { return memory_; }

    // What the device did with the messages it did not answer since the
    // last call: "stored program N: ..." or "ignored: ..." (a message it
    // cannot take), one line each, for its log.
    std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }

  private:
    struct Plan {
        bool silent = false;
        bool singleBlock = false;
        bool notDump = false;
        bool noPacket = false;
        bool unrelated = false;
        bool oversize = false;
        bool lose = false;
        bool flip = false;
        bool splice = false;
        std::uint32_t lateMs = 0;
    };

    Plan planFor(int programNumber);
    std::vector<Reply> answer(int index);
    void messageEnded();

    SimOptions options_;
    Bytes message_;  // the System Exclusive message being received
    bool inSysEx_ = false;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t requests_ = 0;
    ProgramMemory memory_;
    DumpReception reception_;
    std::vector<std::string> notes_;
    std::vector<Reply> replies_;          // answers to the requests of one receive()
    std::bitset<kProgramCount> lost_;     // programs whose first answer lost bytes already
    std::bitset<kProgramCount> flipped_;  // programs whose first answer had a byte changed
    std::bitset<kProgramCount> spliced_;  // programs whose first answer had a note inside
};

}  // namespace kelvara::sim
