// A received block built from bytes, shaped as the input port hands it out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/winmm/mmsystem.h"
#include "win_midi/received_bytes.h"

namespace kelvara::test {

class TestBlock {
  public:
    explicit TestBlock(std::vector<unsigned char> bytes) : data_(bytes.begin(), bytes.end()) {
        header_.lpData = data_.data();
        header_.dwBufferLength = static_cast<DWORD>(data_.size());
        header_.dwBytesRecorded = static_cast<DWORD>(data_.size());
    }
    TestBlock(std::initializer_list<unsigned char> bytes)
        : TestBlock(std::vector<unsigned char>(bytes)) {}
    TestBlock(const TestBlock&) = delete;
    TestBlock& operator=(const TestBlock&) = delete;

    // A dump of `size` bytes, F0 ... F7, with the device's fixed header, the
    // bank, number and algorithm bytes given and the name field ended at once.
    static std::vector<unsigned char> dumpBytes(std::size_t size, unsigned char bank = 0x00,
                                                unsigned char number = 0x00,
                                                unsigned char algorithm = 0x40) {
        std::vector<unsigned char> bytes(size, 0x55);
        const unsigned char header[] = {0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x42};
        std::copy(std::begin(header), std::end(header), bytes.begin());
        bytes[7] = bank;
        bytes[8] = number;
        bytes[10] = algorithm;
        bytes[12] = 0x0D;
        bytes.back() = 0xF7;  // of 13 bytes, in place of the name's end
        return bytes;
    }

    // Only the first `count` bytes count as received; the rest of the buffer
    // still holds data that must not be read.
    TestBlock& recorded(DWORD count) {
        header_.dwBytesRecorded = count;
        return *this;
    }

    MIDIHDR& header() { return header_; }
    const MIDIHDR& header() const { return header_; }
    // The bytes as the port reads them from the block.
    std::span<std::uint8_t> bytes() { return win_midi::receivedBytes(header_); }
    unsigned char at(std::size_t offset) const { return static_cast<unsigned char>(data_[offset]); }
    std::string recordedBytes() const { return std::string(data_.data(), header_.dwBytesRecorded); }

  private:
    std::vector<char> data_;
    MIDIHDR header_{};
};

}  // namespace kelvara::test
