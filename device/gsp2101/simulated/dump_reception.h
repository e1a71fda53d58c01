// How the simulated device takes program dumps sent to it, as a device
// would: a dump whose algorithm byte is below 0x40 waits for the message
// after it, its user-algorithm packet, and the two are stored together; a
// dump that needs no packet is stored at once, into the slot its bank and
// number bytes name. A message it cannot take is noted and ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/gsp2101/simulated/program_memory.h"
#include "device/gsp2101/simulated/sim_options.h"

namespace kelvara::sim {

class DumpReception {
  public:
    // One whole System Exclusive message that is not a dump request. A dump
    // for a program in `badStore` is stored with one byte changed.
    void take(const Bytes& message, ProgramMemory& memory, std::vector<std::string>& notes,
              const ProgramSet& badStore);
    // A dump request came: a dump still waiting for its packet gets none.
    void requestCame(std::vector<std::string>& notes);

  private:
    struct Waiting {
        int index = 0;
        Bytes dump;
    };
    void takeDump(const Bytes& dump, ProgramMemory& memory, std::vector<std::string>& notes,
                  const ProgramSet& badStore);
    void dropWaiting(const std::string& why, std::vector<std::string>& notes);

    std::optional<Waiting> waiting_;  // a dump whose packet is still to come
};

// "F0 7D 01 ... (12 bytes)": how a note shows a message.
std::string describeMessage(const Bytes& message);

}  // namespace kelvara::sim
