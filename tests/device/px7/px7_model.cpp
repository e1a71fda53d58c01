/*
 * Implements device::DeviceModel for the PX-7 and builds the messages a test feeds to a run. Every
 * check goes through messageFault first, for the frame and the maker, and then adds its own test.
 * A dump has to pass dumpFault before needsPacket, programNumber or renumber see it, since these
 * index without a bounds check. What lies behind the name is found through flagOffset, from the
 * length byte.
 */
#include "tests/device/px7/px7_model.h"

#include <algorithm>

namespace kelvara::test::px7 {
namespace {

using device::MessageFault;
using Kind = MessageFault::Kind;
using Bytes = std::vector<std::uint8_t>;
using Message = device::DeviceModel::Message;

constexpr std::uint8_t kMaker = 0x7D;
constexpr std::uint8_t kRequest = 0x11;
constexpr std::uint8_t kDump = 0x12;
constexpr std::uint8_t kPacket = 0x13;
constexpr std::size_t kKindOffset = 2;
constexpr std::size_t kNumberOffset = 3;
constexpr std::size_t kNameLengthOffset = 4;
constexpr std::size_t kNameOffset = 5;

// Tests the end before the start, so bytes both unfinished and foreign count as Cut. The empty
// fault returned last reads as false in the callers' if.
MessageFault messageFault(Message message) {
    if (message.empty() || message.back() != 0xF7) {
        return {Kind::Cut, message.empty() ? 0 : message.size() - 1};
    }
    if (message[0] != 0xF0) {
        return {Kind::NoF0, 0};
    }
    if (message.size() < 2 || message[1] != kMaker) {
        return {Kind::OtherMaker, 1};
    }
    return {};
}

// The offset of the packet flag: after the name.
std::size_t flagOffset(Message dump) {
    // A name of 4 bytes puts the flag at 9. With no length byte to read the offset is 5, which
    // dumpFault then finds out of reach.
    return kNameOffset + (dump.size() > kNameLengthOffset ? dump[kNameLengthOffset] : 0);
}

class Px7 final : public device::DeviceModel {
  public:
    device::ProgramRange programs() const override { return {1, 64}; }
    Bytes dumpRequest(std::uint16_t program) const override {
        // The mask keeps the number a data byte: program 64 gives 0x3F, and 65 would wrap round to
        // 0.
        return {0xF0, kMaker, kRequest, static_cast<std::uint8_t>((program - 1) & 0x3F), 0xF7};
    }
    MessageFault dumpFault(Message message) const override {
        if (const MessageFault fault = messageFault(message)) {
            return fault;
        }
        if (message.size() <= kKindOffset || message[kKindOffset] != kDump) {
            return {Kind::NotADump, kKindOffset};
        }
        // Leaves room for the flag and the closing F7: with an empty name, at least 7 bytes.
        if (message.size() < flagOffset(message) + 2) {
            return {Kind::TooShort, message.size()};
        }
        return {};
    }
    MessageFault packetFault(Message message) const override {
        if (const MessageFault fault = messageFault(message)) {
            return fault;
        }
        if (isDump(message)) {
            return {Kind::IsADump, kKindOffset};
        }
        return {};
    }
    bool needsPacket(Message dump) const override { return dump[flagOffset(dump)] == 0x01; }
    std::uint16_t programNumber(Message dump) const override {
        return static_cast<std::uint16_t>(dump[kNumberOffset] + 1);
    }
    std::uint16_t storedProgram(Message dump) const override {
        const std::uint16_t program = programNumber(dump);
        // A number byte of 64 reads as program 65, outside the range, and so gives 0.
        return programs().contains(program) ? program : 0;
    }
    std::string addressText(Message dump) const override {
        return "number byte 3 is " + std::to_string(dump[kNumberOffset]);
    }
    void renumber(std::span<std::uint8_t> dump, std::uint32_t program) const override {
        dump[kNumberOffset] = static_cast<std::uint8_t>(program - 1);
    }
    std::string programName(Message dump) const override {
        // Stops before the last byte when the length byte claims more than the dump holds.
        const std::size_t end = std::min(flagOffset(dump), dump.size() - 1);
        return std::string(dump.begin() + kNameOffset, dump.begin() + static_cast<long>(end));
    }
    std::string messageStartText() const override { return "F0 7D"; }
    std::string dumpMarkerText() const override { return "0x12"; }
    // Asks for no F7, so a dump that is still incomplete can be recognised.
    bool beginsAsDump(Message bytes) const override {
        return bytes.size() > kNameOffset && bytes[0] == 0xF0 && bytes[1] == kMaker &&
               bytes[kKindOffset] == kDump;
    }
    const device::FileNamePattern& fileNames() const override { return names_; }

  private:
    device::FileNamePattern names_{"-", "", ".px7"};
};

}  // namespace

const device::DeviceModel& model() {
    static const Px7 px7;
    return px7;
}

Bytes acknowledgement() {
    return {0xF0, kMaker, 0x7F, 0xF7};
}

Bytes dump(std::uint16_t program, const std::string& name, bool withPacket) {
    Bytes bytes{0xF0, kMaker, kDump, static_cast<std::uint8_t>(program - 1),
                static_cast<std::uint8_t>(name.size())};
    for (const char c : name) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(withPacket ? 0x01 : 0x00);
    for (std::uint8_t i = 0; i < 20; ++i)
        bytes.push_back(static_cast<std::uint8_t>(program + i) & 0x7F);
    bytes.push_back(0xF7);
    return bytes;
}

Bytes packet(std::uint16_t program) {
    Bytes bytes{0xF0, kMaker, kPacket};
    // The second data byte equals the program number for 1 to 64, so packets of two programs
    // differ.
    for (std::uint8_t i = 0; i < 40; ++i)
        bytes.push_back(static_cast<std::uint8_t>(program * i) & 0x7F);
    bytes.push_back(0xF7);
    return bytes;
}

}  // namespace kelvara::test::px7
