// How the simulated GSP-2101 behaves, from one option string such as
// "instant,silent-from=5,no-packet=3,late=6000@7,seed=42,faults=0.2".
// The syntax is documented in tools/gsp2101-sim/README.md.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/gsp2101/simulated/program_bank.h"

namespace kelvara::sim {

// Program numbers 1..256 that a misbehaviour applies to.
class ProgramSet {
  public:
    static ProgramSet all();
    void add(int first, int last);  // inclusive, clamped to 1..256
    bool contains(int programNumber) const;
    bool empty() const { return chosen_.none(); }

  private:
    std::bitset<kProgramCount> chosen_;
};

struct SimOptions {
    bool instant = false;    // no cable time: whole messages at once
    ProgramSet silent;       // never answer
    ProgramSet singleBlock;  // answer with the dump alone
    ProgramSet notDump;      // answer with an error reply in place of the dump
    ProgramSet noPacket;     // leave out the user-algorithm packet
    ProgramSet unrelated;    // someone else's message between acknowledgement and dump
    ProgramSet oversize;     // a packet of kOversizeLength bytes, always sent
    ProgramSet late;         // answer only after lateMs
    ProgramSet lose;         // the first answer's dump loses bytes in its middle
    ProgramSet flip;         // the first answer's dump has one byte changed, unnoticed
    ProgramSet splice;       // another sender's note on in the middle of the first answer's dump
    ProgramSet spliceEvery;  // the same in every answer's dump
    ProgramSet badStore;     // a dump received is stored with one byte changed
    std::uint32_t lateMs = 0;
    // Another sender on the device's line, every chatterMs while the input
    // is open (0: none): the simulated driver's, in the process only.
    std::uint32_t chatterMs = 0;
    std::uint64_t seed = 0;  // random faults: which and when
    double faults = 0.0;     // chance per request of one random misbehaviour
};

// Null and a reason in *error when the string is not valid.
std::optional<SimOptions> parseSimOptions(std::string_view text, std::string* error);

}  // namespace kelvara::sim
