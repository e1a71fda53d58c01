/*
 * Cuts a file's bytes into System Exclusive messages in one pass, then judges whether they make up
 * one program. splitSysExMessages() looks only at framing and length; programFileProblem() takes
 * the messages and asks the device model about dump and packet. Both stop at the first thing wrong
 * and put it into words, so the order of the tests decides which text the user sees.
 */
#include "restore/program_file_messages.h"

#include <utility>

#include "device/device_model.h"
#include "restore/send_texts.h"

namespace kelvara::restore {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kFirstStatusByte = 0x80;

SplitMessages refused(std::string problem) {
    return {{}, std::move(problem)};
}

}  // namespace

SplitMessages splitSysExMessages(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return refused(texts::kEmptyFile);
    }
    SplitMessages split;
    bool inMessage = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (!inMessage) {
            if (byte != kSysExStart) {
                return refused(i == 0 ? texts::noF0AtStart(byte) : texts::outsideMessage(i, byte));
            }
            inMessage = true;
            start = i;
            continue;
        }
        // Tested before the end byte, so the F7 counts too: with `start` at 0, an F7 at i = 65534
        // still fits and one at 65535 is refused.
        if (i - start + 1 > kLongestMessage) {
            return refused(texts::messageTooLong(start, kLongestMessage));
        }
        if (byte == kSysExEnd) {
            // The end is exclusive, so i + 1 keeps the F7: F0 01 F7 from offset 0 is copied as
            // bytes 0 to 2.
            split.messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 1));
            inMessage = false;
        } else if (byte == kSysExStart) {
            return refused(texts::newMessageInside(start, i));
        } else if (byte >= kFirstStatusByte) {
            // F7 and F0 are above this bound as well and have to be tested first; bytes below it
            // are data and just pass.
            return refused(texts::statusByteInside(start, i, byte));
        }
    }
    if (inMessage) {
        return refused(texts::noF7AtEnd(start));
    }
    return split;
}

std::string programFileProblem(const device::DeviceModel& device,
                               const std::vector<Bytes>& messages) {
    using Kind = device::MessageFault::Kind;
    if (messages.empty()) {
        return texts::kEmptyFile;
    }
    // Messages stand back to back in the file: each begins where the one
    // before it ends.
    const Bytes& dump = messages.front();
    // The dump is the file's first message, so its fault offsets are file offsets as they stand.
    const device::MessageFault dumpFault = device.dumpFault(dump);
    switch (dumpFault.kind) {
        case Kind::None:
            break;
        case Kind::TooShort:
            return texts::dumpTooShort(dump.size());
        case Kind::NotADump:
            return texts::notADump(dumpFault.offset, dump[dumpFault.offset],
                                   device.dumpMarkerText());
        default:
            return texts::notTheDevices(dumpFault.offset, dump[dumpFault.offset],
                                        device.messageStartText());
    }
    const bool packetExpected = device.needsPacket(dump);
    const std::size_t expected = packetExpected ? 2 : 1;
    if (messages.size() < expected) {
        return texts::kPacketMissing;
    }
    if (messages.size() > expected) {
        // Cannot wrap below zero, since too few messages have returned above.
        return texts::extraMessages(messages.size() - expected, packetExpected);
    }
    if (packetExpected) {
        const Bytes& packet = messages[1];
        const device::MessageFault packetFault = device.packetFault(packet);
        if (packetFault.kind == Kind::IsADump) {
            return texts::packetIsADump(dump.size());
        }
        if (packetFault) {
            // The packet starts where the dump ends: a fault at its offset 3 after a 100-byte dump
            // is at offset 103 of the file.
            return texts::packetNotTheDevices(dump.size(), dump.size() + packetFault.offset,
                                              packet[packetFault.offset],
                                              device.messageStartText());
        }
    }
    return {};
}

}  // namespace kelvara::restore
