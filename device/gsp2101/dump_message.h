// The GSP-2101's program dump messages: the 10-byte request for one program,
// the reading of a message as a program dump or as the user-algorithm
// packet that follows one, and the dump's fields (number, name) and their
// renumbering. The same rules for a block received from the port and for a
// message read from a program file, on the message's bytes.
//
// A message too short for a byte is judged on what it has: one of fewer
// than 13 bytes is not a program dump, a missing algorithm byte asks for no
// user-algorithm packet, a missing bank or number byte reads as 0x00, and
// renumbering leaves a missing byte missing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "device/message_fault.h"

namespace kelvara::device::gsp2101 {

// The programs the device stores, numbered as a request and a dump number
// them.
inline constexpr std::uint16_t kFirstProgram = 1;
inline constexpr std::uint16_t kLastProgram = 200;

// Offsets in a program dump.
inline constexpr std::size_t kDumpMarkerOffset = 6;
inline constexpr std::size_t kBankByteOffset = 7;
inline constexpr std::size_t kNumberByteOffset = 8;
inline constexpr std::size_t kAlgorithmByteOffset = 10;
inline constexpr std::size_t kNameOffset = 12;

inline constexpr std::uint8_t kDumpMarker = 0x42;
// What every message of the device begins with: System Exclusive and the
// maker's id. The two bytes after it carry a device and model number that a
// unit may be set to, so they are never compared.
inline constexpr std::array<std::uint8_t, 4> kDeviceMessageStart{0xF0, 0x00, 0x00, 0x10};
// The dump's bytes up to its name field, and one of that field.
inline constexpr std::size_t kShortestDump = kNameOffset + 1;
// Algorithm bytes below this one are followed by a user-algorithm packet.
inline constexpr std::uint8_t kFirstBuiltInAlgorithm = 0x40;

// The request for program n. Only the low eight bits of n - 1 reach the
// wire, so 0 asks for program 256 and 257 for program 1.
std::array<std::uint8_t, 10> makeDumpRequest(std::uint16_t program);

// A program dump: F0, the maker's id, 0x42 at offset 6, at least
// kShortestDump bytes, and F7 as its last byte (a block cut at the end of
// its buffer is never taken as a dump), with no byte above 0x7F between F0
// and F7 (a whole System Exclusive message holds none).
MessageFault programDumpFault(std::span<const std::uint8_t> message);

// A user-algorithm packet: F0, the maker's id, F7 as its last byte, no byte
// above 0x7F between them, and not a program dump.
MessageFault algorithmPacketFault(std::span<const std::uint8_t> message);

bool isProgramDump(std::span<const std::uint8_t> message);

// The same, and the dump gives back `program` as its number: the device's
// answer to the request for that program and no other.
bool isProgramDump(std::span<const std::uint8_t> message, std::uint16_t program);

bool isAlgorithmPacket(std::span<const std::uint8_t> message);

// True when the dump's algorithm byte, read unsigned, is below 0x40.
bool needsAlgorithmPacket(std::span<const std::uint8_t> dump);

// The program number the dump gives back: number byte + 1, plus 128 when
// the bank byte is not 0x00 (all eight bits of the number byte count).
std::uint16_t dumpProgramNumber(std::span<const std::uint8_t> dump);

// Rewrites the dump's bank and number bytes to address program `saveAs`
// (not 0), as a request for it would.
void renumberDump(std::span<std::uint8_t> dump, std::uint32_t saveAs);

// The name field's characters as stored (Windows-1252 bytes): the bytes at
// offsets 12, 14, 16 and so on up to a 0x0D at one of them or the end of the
// message (its F7 ends it, and is no character), cut before the first 0x00.
std::string dumpProgramName(std::span<const std::uint8_t> dump);

}  // namespace kelvara::device::gsp2101
