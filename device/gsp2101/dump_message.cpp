#include "device/gsp2101/dump_message.h"

#include <algorithm>

namespace kelvara::device::gsp2101 {
namespace {

using Kind = MessageFault::Kind;

constexpr std::uint8_t kEndOfExclusive = 0xF7;
constexpr std::uint8_t kFirstStatusByte = 0x80;
constexpr std::uint8_t kNameEnd = 0x0D;
// Bytes 5 and 6 of a dump request: the model the request addresses and the
// request's own marker; its bank and number bytes stand where a dump has
// them.
constexpr std::uint8_t kDumpRequestModel = 0x41;
constexpr std::uint8_t kDumpRequestMarker = 0x01;

// The byte at `offset`, or `absent` when the message ends before it.
std::uint8_t byteAt(std::span<const std::uint8_t> message, std::size_t offset,
                    std::uint8_t absent) {
    return offset < message.size() ? message[offset] : absent;
}

// F0, the maker's id and F7 last: what a dump and a packet share.
MessageFault deviceMessageFault(std::span<const std::uint8_t> message) {
    const std::size_t size = message.size();
    if (size == 0 || message.back() != kEndOfExclusive) {
        return {Kind::Cut, size == 0 ? 0 : size - 1};
    }
    if (message[0] != kDeviceMessageStart[0]) {
        return {Kind::NoF0, 0};
    }
    for (std::size_t i = 1; i < kDeviceMessageStart.size(); ++i) {
        // The F7 itself differs from the id, so a message that ends inside
        // the id is another maker's, at the byte where it ends.
        if (i >= size || message[i] != kDeviceMessageStart[i]) {
            return {Kind::OtherMaker, i};
        }
    }
    // Between its F0 and its F7 a System Exclusive message carries data
    // bytes alone: any other byte was cut into it on the way.
    const auto inside = message.subspan(1, size - 2);
    if (const auto status = std::ranges::find_if(
            inside, [](std::uint8_t byte) { return byte >= kFirstStatusByte; });
        status != inside.end()) {
        return {Kind::StatusByte, static_cast<std::size_t>(status - inside.begin()) + 1};
    }
    return {};
}

}  // namespace

std::array<std::uint8_t, 10> makeDumpRequest(std::uint16_t program) {
    const auto index = static_cast<std::uint8_t>(program - 1u);  // modulo 256
    std::array<std::uint8_t, 10> request{};
    std::copy(kDeviceMessageStart.begin(), kDeviceMessageStart.end(), request.begin());
    request[4] = 0x00;  // device number
    request[5] = kDumpRequestModel;
    request[6] = kDumpRequestMarker;
    request[kBankByteOffset] = static_cast<std::uint8_t>((index >> 7) & 0x01);
    request[kNumberByteOffset] = static_cast<std::uint8_t>(index & 0x7F);
    request[9] = kEndOfExclusive;
    return request;
}

MessageFault programDumpFault(std::span<const std::uint8_t> message) {
    if (const MessageFault fault = deviceMessageFault(message)) {
        return fault;
    }
    if (message.size() > kDumpMarkerOffset + 1 && message[kDumpMarkerOffset] != kDumpMarker) {
        return {Kind::NotADump, kDumpMarkerOffset};
    }
    if (message.size() < kShortestDump) {
        return {Kind::TooShort, message.size()};
    }
    return {};
}

MessageFault algorithmPacketFault(std::span<const std::uint8_t> message) {
    if (const MessageFault fault = deviceMessageFault(message)) {
        return fault;
    }
    if (isProgramDump(message)) {
        return {Kind::IsADump, kDumpMarkerOffset};
    }
    return {};
}

bool isProgramDump(std::span<const std::uint8_t> message) {
    return !programDumpFault(message);
}

bool isProgramDump(std::span<const std::uint8_t> message, std::uint16_t program) {
    return isProgramDump(message) && dumpProgramNumber(message) == program;
}

bool isAlgorithmPacket(std::span<const std::uint8_t> message) {
    return !algorithmPacketFault(message);
}

bool needsAlgorithmPacket(std::span<const std::uint8_t> dump) {
    // Waiting for a packet that the dump never asked for would take the next
    // program's answer as this one's packet, so a missing byte means none.
    return byteAt(dump, kAlgorithmByteOffset, kFirstBuiltInAlgorithm) < kFirstBuiltInAlgorithm;
}

std::uint16_t dumpProgramNumber(std::span<const std::uint8_t> dump) {
    const unsigned bank = byteAt(dump, kBankByteOffset, 0x00);
    const unsigned number = byteAt(dump, kNumberByteOffset, 0x00);
    return static_cast<std::uint16_t>(number + 1u + (bank != 0 ? 128u : 0u));
}

void renumberDump(std::span<std::uint8_t> dump, std::uint32_t saveAs) {
    if (kNumberByteOffset < dump.size()) {
        dump[kNumberByteOffset] = static_cast<std::uint8_t>((saveAs - 1u) & 0x7F);
    }
    if (kBankByteOffset < dump.size()) {
        dump[kBankByteOffset] = saveAs > 128u ? 0x01 : 0x00;
    }
}

std::string dumpProgramName(std::span<const std::uint8_t> dump) {
    std::string name;
    // A name without its 0x0D ends where the message does: the F7 that
    // closes it is not a character.
    const std::size_t end =
        !dump.empty() && dump.back() == kEndOfExclusive ? dump.size() - 1 : dump.size();
    // Each character is followed by a byte that is not part of the name.
    for (std::size_t p = kNameOffset; p < end && dump[p] != kNameEnd; p += 2) {
        name += static_cast<char>(dump[p]);
    }
    if (const auto nul = name.find('\0'); nul != std::string::npos) {
        name.erase(nul);
    }
    return name;
}

}  // namespace kelvara::device::gsp2101
