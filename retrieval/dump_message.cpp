#include "retrieval/dump_message.h"

#include <algorithm>

namespace kelvara::retrieval {
namespace {

// The byte at `offset`, or `absent` when the block ends before it.
unsigned char byteAt(const MIDIHDR& block, DWORD offset, unsigned char absent) {
    if (offset >= readableBytes(block)) {
        return absent;
    }
    return static_cast<unsigned char>(block.lpData[offset]);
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

bool isProgramDump(const MIDIHDR& block) {
    // Any value but the marker will do for "absent".
    return byteAt(block, kDumpMarkerOffset, 0x00) == kDumpMarker;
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
