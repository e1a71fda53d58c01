// The simulated device's program memory: what it answers a dump request
// with. Each slot holds the program it was made with (program_bank.h) until
// a dump is received for it; from then on exactly what was received.
#pragma once

#include <map>
#include <optional>

#include "device/gsp2101/simulated/program_bank.h"

namespace kelvara::sim {

class ProgramMemory {
  public:
    // index: 0..255 (program number - 1).
    Bytes dump(int index) const;
    // The user-algorithm packet that follows the dump, when the program has one.
    std::optional<Bytes> packet(int index) const;

    void store(int index, Bytes dump, std::optional<Bytes> packet);
    bool received(int index) const { return received_.count(index) != 0; }

  private:
    struct Received {
        Bytes dump;
        std::optional<Bytes> packet;
    };
    std::map<int, Received> received_;
};

}  // namespace kelvara::sim
