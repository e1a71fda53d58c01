#include "retrieval/dump_message.h"

#include <algorithm>
#include <span>

namespace kelvara::retrieval {
namespace {

// The byte at `offset`, or `absent` when the block ends before it.
unsigned char byteAt(const MIDIHDR& block, DWORD offset, unsigned char absent) {
    if (offset >= readableBytes(block)) {
        return absent;
    }
    return static_cast<unsigned char>(block.lpData[offset]);
}

// What every message of the device starts with: F0 and the maker's id.
constexpr std::array<unsigned char, 4> kDeviceMessageStart{0xF0, 0x00, 0x00, 0x10};
// What every program dump starts with: the same, the model and the marker.
constexpr std::array<unsigned char, 7> kDumpHeader{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, kDumpMarker};
constexpr unsigned char kEndOfExclusive = 0xF7;

bool startsWith(const MIDIHDR& block, std::span<const unsigned char> start) {
    if (readableBytes(block) < start.size()) {
        return false;
    }
    return std::equal(start.begin(), start.end(),
                      reinterpret_cast<const unsigned char*>(block.lpData));
}

bool endsWithF7(const MIDIHDR& block) {
    const DWORD readable = readableBytes(block);
    return readable > 0 &&
           static_cast<unsigned char>(block.lpData[readable - 1]) == kEndOfExclusive;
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
    // The number byte and an F7 after it, at the least.
    return readableBytes(block) > kNumberByteOffset + 1 && startsWith(block, kDumpHeader) &&
           endsWithF7(block);
}

bool isProgramDump(const MIDIHDR& block, std::uint16_t program) {
    return isProgramDump(block) && dumpProgramNumber(block) == program;
}

bool isDeviceMessage(const MIDIHDR& block) {
    return readableBytes(block) > kDeviceMessageStart.size() &&
           startsWith(block, kDeviceMessageStart) && endsWithF7(block);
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
