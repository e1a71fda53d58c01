// The 256 programs of the simulated GSP-2101 and the messages it sends.
// Names and data are made up here, deterministic, and varied on purpose:
// about a third of the programs use a user algorithm, and some names hold
// characters that need care (blanks, a backslash, a slash, a colon, and one
// empty name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvara::sim {

using Bytes = std::vector<std::uint8_t>;

constexpr int kProgramCount = 256;
constexpr std::size_t kOversizeLength = 70000;  // more than one 64 KiB buffer

// index: 0..255 (program number - 1).
std::string programName(int index);
std::uint8_t algorithmByte(int index);  // below 0x40: a user algorithm
bool usesUserAlgorithm(int index);

// The dump request a host sends for program `number` (1..256).
Bytes dumpRequest(int number);
// The short message that comes first in every answer.
Bytes acknowledgement(int index);
// The program dump: 0x42 at offset 6, bank at 7, number at 8, algorithm at
// 10, the name at 12, 14, ... ended by 0x0D, then the parameters.
Bytes programDump(int index);
// The user-algorithm data packet (a few KiB), or one of `length` bytes.
Bytes algorithmPacket(int index, std::size_t length = 0);
// An answer that is not a program dump (an error reply).
Bytes notADump(int index);
// A System Exclusive message of someone else's.
Bytes unrelatedMessage(int index);

// The message with one byte of its data changed (the lowest bit of the byte
// in its middle, never one of the first 11, so a dump stays a dump of the
// same program with the same name): what a cable or a memory that spoils a
// byte leaves, still a whole message that nothing shows to be wrong.
// Messages too short for that come back unchanged.
Bytes withOneByteChanged(Bytes message);

}  // namespace kelvara::sim
