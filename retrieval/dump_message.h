// The device's program dump messages: the 10-byte request for one program,
// and the reading of a received block as a program dump.
//
// Only a block's recorded bytes are ever read (never more than its buffer
// holds). A block too short for a byte is judged on what it has: one that
// ends before its number byte and an F7 after it is not a program dump, a
// missing algorithm byte asks for no user-algorithm packet, and a missing
// bank or number byte reads as 0x00.
#pragma once

#include <array>
#include <cstdint>

#include "platform/midi/mmsystem.h"

namespace kelvara::retrieval {

// Offsets in a program dump.
inline constexpr DWORD kDumpMarkerOffset = 6;
inline constexpr DWORD kBankByteOffset = 7;
inline constexpr DWORD kNumberByteOffset = 8;
inline constexpr DWORD kAlgorithmByteOffset = 10;
inline constexpr DWORD kNameOffset = 12;

inline constexpr unsigned char kDumpMarker = 0x42;
// How every program dump the device sends begins: System Exclusive, the
// device's five identifying bytes, the dump marker. A received block is
// judged by its marker alone; a file sent back to the device must carry
// the whole header.
inline constexpr std::array<unsigned char, 7> kProgramDumpHeader{0xF0, 0x00, 0x00,       0x10,
                                                                 0x00, 0x41, kDumpMarker};
// Algorithm bytes below this one are followed by a user-algorithm packet.
inline constexpr unsigned char kFirstBuiltInAlgorithm = 0x40;

// The request for program n. Only the low eight bits of n - 1 reach the
// wire, so 0 asks for program 256 and 257 for program 1.
std::array<unsigned char, 10> makeDumpRequest(std::uint16_t program);

// True when the block is one of the device's program dumps, whole: its
// fixed header F0 00 00 10 00 41 42, a bank and a number byte, and F7 as its
// last byte. A block that does not end with F7 is not a whole message (one
// cut at the end of its buffer, say) and is never taken as a dump.
bool isProgramDump(const MIDIHDR& block);

// The same, and the dump gives back `program` as its number: the device's
// answer to the request for that program and no other.
bool isProgramDump(const MIDIHDR& block, std::uint16_t program);

// True when the block is a whole message from the device: it starts with
// F0 and the maker's id, as the request does (F0 00 00 10), and ends with F7.
bool isDeviceMessage(const MIDIHDR& block);

// True when the dump's algorithm byte, read unsigned, is below 0x40.
bool needsAlgorithmPacket(const MIDIHDR& dump);

// The program number the dump gives back: number byte + 1, plus 128 when
// the bank byte is not 0x00 (all eight bits of the number byte count).
std::uint16_t dumpProgramNumber(const MIDIHDR& dump);

// How many bytes of the block may be read: its recorded bytes, bounded by
// its buffer; none without data.
DWORD readableBytes(const MIDIHDR& block);

}  // namespace kelvara::retrieval
