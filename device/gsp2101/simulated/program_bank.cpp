/*
 * Builds the simulated device's messages from a program index counted from 0, with no stored
 * state, so the same index gives the same bytes each time. Messages about a program start in
 * headed(), which writes the marker and the address; dumps and packets are then filled by
 * appendData() and ended by close() with a checksum and F7. The algorithm byte and
 * usesUserAlgorithm() follow one rule, so a dump that announces a packet belongs to a program that
 * has one.
 */
#include "device/gsp2101/simulated/program_bank.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelvara::sim {
namespace {

constexpr std::array<std::uint8_t, 6> kHeader{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41};
constexpr std::uint8_t kDumpMarker = 0x42;
constexpr std::uint8_t kPacketMarker = 0x43;
constexpr std::uint8_t kErrorMarker = 0x45;
constexpr std::uint8_t kAckMarker = 0x7F;
constexpr std::uint8_t kNameEnd = 0x0D;

// Names with the characters that need care, at fixed programs. None holds a
// byte above 0x7F: inside a System Exclusive message such a byte is a status
// byte that ends the message on a MIDI cable, so a device cannot send it and
// a file that holds one is not sent back.
constexpr std::array<std::string_view, 8> kSpecialNames{
    "Grand Hall", "Plate  Shimmer", "Back\\Slap", "In/Out Delay",
    "Mix: Wide",  "Cafe Room",      "",           " Edge Lead ",
};
constexpr std::array<std::string_view, 12> kAdjectives{"Dark",  "Bright", "Wide", "Small",
                                                       "Deep",  "Warm",   "Cold", "Long",
                                                       "Short", "Soft",   "Hard", "Vast"};
constexpr std::array<std::string_view, 10> kNouns{"Hall",   "Room",   "Plate", "Echo", "Chorus",
                                                  "Flange", "Spring", "Gate",  "Verb", "Pitch"};

// A small deterministic mix, so content differs from program to program.
std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

// Writes nine bytes, the last two being bank and number: index 199 gives 0x01 and 0x47.
Bytes headed(std::uint8_t marker, int index) {
    Bytes bytes(kHeader.begin(), kHeader.end());
    bytes.push_back(marker);
    bytes.push_back(static_cast<std::uint8_t>((index >> 7) & 1));
    bytes.push_back(static_cast<std::uint8_t>(index & 0x7F));
    return bytes;
}

// The mask keeps every byte below 0x80, as a System Exclusive message requires. Callers pass
// different salts so that a dump and a packet of one program do not carry the same data.
void appendData(Bytes& bytes, int index, std::uint32_t salt, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(
            mix(static_cast<std::uint32_t>(index) + salt, static_cast<std::uint32_t>(i)) & 0x7F));
    }
}

// Sums from checksumFrom up to the last data byte and keeps the low seven bits. Nothing may be
// appended afterwards, as F7 ends the message.
void close(Bytes& bytes, std::size_t checksumFrom) {
    std::uint32_t sum = 0;
    for (std::size_t i = checksumFrom; i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    bytes.push_back(static_cast<std::uint8_t>(sum & 0x7F));
    bytes.push_back(0xF7);
}

}  // namespace

std::string programName(int index) {
    if (index < static_cast<int>(kSpecialNames.size())) {
        return std::string(kSpecialNames[static_cast<std::size_t>(index)]);
    }
    const auto i = static_cast<std::size_t>(index);
    std::string name(kAdjectives[i % kAdjectives.size()]);
    name += ' ';
    // Index 9 gives "Soft", then noun 63 % 10 = 3, "Echo", and as a multiple of 3 the number:
    // "Soft Echo 10". The pairs repeat every 60 indexes, so programs 9 and 69 share the name
    // "Short Spring".
    name += kNouns[(i * 7) % kNouns.size()];
    if (i % 3 == 0) {
        name += ' ' + std::to_string(index + 1);
    }
    return name;
}

std::uint8_t algorithmByte(int index) {
    const auto low = static_cast<std::uint8_t>(mix(static_cast<std::uint32_t>(index), 7) & 0x3F);
    // Six random-looking bits stay below 0x40 for a user algorithm; setting 0x40 moves the others
    // to 0x40 to 0x7F, where no packet follows.
    return usesUserAlgorithm(index) ? low : static_cast<std::uint8_t>(0x40 | low);
}

bool usesUserAlgorithm(int index) {
    return index % 3 == 1;
}

Bytes dumpRequest(int number) {
    // Wraps modulo 256: number 0 asks for index 255 and 257 for index 0.
    const int index = (number - 1) & 0xFF;
    return {0xF0,
            0x00,
            0x00,
            0x10,
            0x00,
            0x41,
            0x01,
            static_cast<std::uint8_t>(index >> 7),
            static_cast<std::uint8_t>(index & 0x7F),
            0xF7};
}

Bytes acknowledgement(int index) {
    Bytes bytes = headed(kAckMarker, index);
    bytes.push_back(0xF7);
    return bytes;
}

Bytes programDump(int index) {
    Bytes bytes = headed(kDumpMarker, index);
    bytes.push_back(0x01);  // format
    bytes.push_back(algorithmByte(index));
    bytes.push_back(0x00);
    // One character at every even offset from 12, a filler byte between.
    for (char c : programName(index)) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0x00);
    }
    // An empty name puts this end byte at offset 12 itself.
    bytes.push_back(kNameEnd);
    bytes.push_back(0x00);
    appendData(bytes, index, 1000, 240 + static_cast<std::size_t>(index * 13) % 120);
    close(bytes, 1);
    return bytes;
}

Bytes algorithmPacket(int index, std::size_t length) {
    Bytes bytes = headed(kPacketMarker, index);
    const std::size_t overhead = bytes.size() + 2;
    // The length counts the whole message, eleven bytes of it overhead. A length of 11 or less
    // picks a size from the index instead: index 1 gets 2048 + 97 = 2145 data bytes.
    const std::size_t data =
        length > overhead ? length - overhead : 2048 + static_cast<std::size_t>(index * 97) % 3072;
    appendData(bytes, index, 2000, data);
    close(bytes, 1);
    return bytes;
}

Bytes notADump(int index) {
    Bytes bytes = headed(kErrorMarker, index);
    bytes.push_back(0x01);
    bytes.push_back(0xF7);
    return bytes;
}

Bytes unrelatedMessage(int index) {
    Bytes bytes{0xF0, 0x7D, 0x01};
    appendData(bytes, index, 3000, 16);
    bytes.push_back(0xF7);
    return bytes;
}

Bytes withOneByteChanged(Bytes message) {
    constexpr std::size_t kFirstChanged = 11;
    // Starting at offset 11 or later leaves the address and algorithm byte alone, and the test
    // below spares the final F7, so a message of 12 bytes or fewer comes back unchanged. The
    // checksum is not recomputed. Changing the same message twice restores it.
    const std::size_t at = std::max(message.size() / 2, kFirstChanged);
    if (at + 1 < message.size()) {
        message[at] ^= 0x01;  // a data byte stays a data byte
    }
    return message;
}

}  // namespace kelvara::sim
