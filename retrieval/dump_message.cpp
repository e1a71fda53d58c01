#include "retrieval/dump_message.h"

#include <algorithm>

namespace kelvara::retrieval {
namespace {

using Kind = MessageFault::Kind;

constexpr unsigned char kEndOfExclusive = 0xF7;

// The byte at `offset`, or `absent` when the block ends before it.
unsigned char byteAt(const MIDIHDR& block, DWORD offset, unsigned char absent) {
    if (offset >= readableBytes(block)) {
        return absent;
    }
    return static_cast<unsigned char>(block.lpData[offset]);
}

// F0, the maker's id and F7 last: what a dump and a packet share.
MessageFault deviceMessageFault(const MIDIHDR& block) {
    const DWORD readable = readableBytes(block);
    if (readable == 0 || byteAt(block, readable - 1, 0) != kEndOfExclusive) {
        return {Kind::Cut, readable == 0 ? 0 : readable - 1};
    }
    if (byteAt(block, 0, 0) != kDeviceMessageStart[0]) {
        return {Kind::NoF0, 0};
    }
    for (DWORD i = 1; i < kDeviceMessageStart.size(); ++i) {
        // The F7 itself differs from the id, so a message that ends inside
        // the id is another maker's, at the byte where it ends.
        if (i >= readable || byteAt(block, i, 0) != kDeviceMessageStart[i]) {
            return {Kind::OtherMaker, i};
        }
    }
    return {};
}

}  // namespace

DWORD readableBytes(const MIDIHDR& block) {
    if (block.lpData == nullptr) {
        return 0;
    }
    return std::min(block.dwBytesRecorded, block.dwBufferLength);
}

std::array<unsigned char, 10> makeDumpRequest(std::uint16_t program) {
    const auto index = static_cast<unsigned char>(program - 1u);  // modulo 256
    return {0xF0,
            0x00,
            0x00,
            0x10,
            0x00,
            0x41,
            0x01,
            static_cast<unsigned char>((index >> 7) & 0x01),
            static_cast<unsigned char>(index & 0x7F),
            0xF7};
}

MessageFault programDumpFault(const MIDIHDR& block) {
    if (const MessageFault fault = deviceMessageFault(block)) {
        return fault;
    }
    const DWORD readable = readableBytes(block);
    if (readable > kDumpMarkerOffset + 1 && byteAt(block, kDumpMarkerOffset, 0) != kDumpMarker) {
        return {Kind::NotADump, kDumpMarkerOffset};
    }
    if (readable < kShortestDump) {
        return {Kind::TooShort, readable};
    }
    return {};
}

MessageFault algorithmPacketFault(const MIDIHDR& block) {
    if (const MessageFault fault = deviceMessageFault(block)) {
        return fault;
    }
    if (isProgramDump(block)) {
        return {Kind::IsADump, kDumpMarkerOffset};
    }
    return {};
}

bool isProgramDump(const MIDIHDR& block) {
    return !programDumpFault(block);
}

bool isProgramDump(const MIDIHDR& block, std::uint16_t program) {
    return isProgramDump(block) && dumpProgramNumber(block) == program;
}

bool isAlgorithmPacket(const MIDIHDR& block) {
    return !algorithmPacketFault(block);
}

bool needsAlgorithmPacket(const MIDIHDR& dump) {
    // Waiting for a packet that the dump never asked for would take the next
    // program's answer as this one's packet, so a missing byte means none.
    return byteAt(dump, kAlgorithmByteOffset, kFirstBuiltInAlgorithm) < kFirstBuiltInAlgorithm;
}

std::uint16_t dumpProgramNumber(const MIDIHDR& dump) {
    const unsigned bank = byteAt(dump, kBankByteOffset, 0x00);
    const unsigned number = byteAt(dump, kNumberByteOffset, 0x00);
    return static_cast<std::uint16_t>(number + 1u + (bank != 0 ? 128u : 0u));
}

}  // namespace kelvara::retrieval
