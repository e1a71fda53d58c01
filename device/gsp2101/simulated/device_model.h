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

#include "device/gsp2101/simulated/dump_reception.h"
#include "device/gsp2101/simulated/program_bank.h"
#include "device/gsp2101/simulated/program_memory.h"
#include "device/gsp2101/simulated/sim_options.h"
#include "platform/midi/drivers/sim/simulated_device.h"

namespace kelvara::sim {

class DeviceModel final : public SimulatedDevice {
  public:
    explicit DeviceModel(SimOptions options);

    // The answers to the requests completed by these bytes, in order.
    std::vector<Reply> receive(std::span<const std::uint8_t> bytes) override;

    std::uint64_t bytesReceived() const override { return bytesReceived_; }
    std::uint64_t requestsAnswered() const { return requests_; }
    const SimOptions& options() const { return options_; }
    const ProgramMemory& memory() const { return memory_; }

    // What the device did with the messages it did not answer since the
    // last call: "stored program N: ..." or "ignored: ..." (a message it
    // cannot take), one line each, for its log.
    std::vector<std::string> takeNotes() override { return std::exchange(notes_, {}); }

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
