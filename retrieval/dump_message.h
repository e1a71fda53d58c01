// The device's program dump messages: the 10-byte request for one program,
// and the reading of a received block as a program dump or as the
// user-algorithm packet that follows one.
//
// Only a block's recorded bytes are ever read (never more than its buffer
// holds). A block too short for a byte is judged on what it has: one of
// fewer than 13 bytes is not a program dump, a missing algorithm byte asks
// for no user-algorithm packet, and a missing bank or number byte reads as
// 0x00.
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
// What every message of the device begins with: System Exclusive and the
// maker's id. The two bytes after it carry a device and model number that a
// unit may be set to, so they are never compared.
inline constexpr std::array<unsigned char, 4> kDeviceMessageStart{0xF0, 0x00, 0x00, 0x10};
// The dump's bytes up to its name field, and one of that field.
inline constexpr DWORD kShortestDump = kNameOffset + 1;
// Algorithm bytes below this one are followed by a user-algorithm packet.
inline constexpr unsigned char kFirstBuiltInAlgorithm = 0x40;

// The request for program n. Only the low eight bits of n - 1 reach the
// wire, so 0 asks for program 256 and 257 for program 1.
std::array<unsigned char, 10> makeDumpRequest(std::uint16_t program);

// What keeps a block from being a program dump, or the user-algorithm
// packet after one, and the offset of the byte that shows it. The one rule
// for a block received and for a message read from a program file.
struct MessageFault {
    enum class Kind {
        None,
        Cut,         // no F7 as the last byte: not a whole message (offset: that byte)
        NoF0,        // byte 0 is not F0
        OtherMaker,  // a byte of 1 to 3 is not the maker's id 00 00 10
        NotADump,    // byte 6 is not the dump marker 0x42
        TooShort,    // a dump of fewer than kShortestDump bytes (offset: its length)
        IsADump,     // a packet that is a program dump itself
    };
    Kind kind = Kind::None;
    DWORD offset = 0;

    explicit operator bool() const { return kind != Kind::None; }
};

// A program dump: F0, the maker's id, 0x42 at offset 6, at least
// kShortestDump bytes, and F7 as its last byte (a block cut at the end of
// its buffer is never taken as a dump).
MessageFault programDumpFault(const MIDIHDR& block);

// A user-algorithm packet: F0, the maker's id, F7 as its last byte, and not
// a program dump.
MessageFault algorithmPacketFault(const MIDIHDR& block);

bool isProgramDump(const MIDIHDR& block);

// The same, and the dump gives back `program` as its number: the device's
// answer to the request for that program and no other.
bool isProgramDump(const MIDIHDR& block, std::uint16_t program);

bool isAlgorithmPacket(const MIDIHDR& block);

// True when the dump's algorithm byte, read unsigned, is below 0x40.
bool needsAlgorithmPacket(const MIDIHDR& dump);

// The program number the dump gives back: number byte + 1, plus 128 when
// the bank byte is not 0x00 (all eight bits of the number byte count).
std::uint16_t dumpProgramNumber(const MIDIHDR& dump);

// How many bytes of the block may be read: its recorded bytes, bounded by
// its buffer; none without data.
DWORD readableBytes(const MIDIHDR& block);

}  // namespace kelvara::retrieval
