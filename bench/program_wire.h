// The bytes that cross the cable for one program when the simulated device
// behaves (no fault options): the 10-byte request one way; the
// acknowledgement, the dump and, for a user-algorithm program, the packet
// the other way. Taken from the device model itself, so that it stays
// true to what gsp2101-sim sends.
#pragma once

#include <cstdint>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::bench {

constexpr double kCableBytesPerSecond = 1e6 / midi::kCableMicrosPerByte;  // 3,125

struct ProgramWire {
    std::uint64_t request = 0;
    std::uint64_t acknowledgement = 0;
    std::uint64_t dump = 0;
    std::uint64_t packet = 0;  // 0: the program needs none

    std::uint64_t total() const { return request + acknowledgement + dump + packet; }
    // Request, acknowledgement and dump: what crosses before the dump is in.
    std::uint64_t untilDump() const { return request + acknowledgement + dump; }
};

// number: 1 to 256.
ProgramWire programWire(int number);

inline double wireSeconds(std::uint64_t bytes) {
    return static_cast<double>(bytes) / kCableBytesPerSecond;
}

}  // namespace kelvara::bench
