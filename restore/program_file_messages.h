// A program file as the device's messages: the file's bytes split into whole
// System Exclusive messages, and the check that those messages are a program
// file (a program dump, then its user-algorithm packet when its algorithm
// byte calls for one). A file that fails either is refused whole: nothing of
// it may reach the device, since a device that receives part of a message,
// or a dump without the packet it waits for, takes whatever comes next as
// the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvara::device {
class DeviceModel;
}

namespace kelvara::restore {

using Bytes = std::vector<std::uint8_t>;

// The longest message the output port sends in one piece (its length is a
// 16-bit count).
inline constexpr std::size_t kLongestMessage = 65535;

struct SplitMessages {
    std::vector<Bytes> messages;  // when `problem` is empty
    std::string problem;          // what is wrong, and at which byte
};

// Each message runs from an F0 to the next F7 and holds no other byte above
// 0x7F (real-time bytes included, since the file is sent as it is); the file
// is messages back to back, nothing before, between or after them.
SplitMessages splitSysExMessages(std::span<const std::uint8_t> bytes);

// Empty when the messages are a program file of `device`: the first is a
// program dump, followed by exactly one more message, its user-algorithm
// packet, when the dump calls for one, and by none otherwise. Dump and
// packet are judged by the rule that judges them when they are received
// (the device's model); what is wrong is said with the byte of the file
// where it shows.
std::string programFileProblem(const device::DeviceModel& device,
                               const std::vector<Bytes>& messages);

}  // namespace kelvara::restore
