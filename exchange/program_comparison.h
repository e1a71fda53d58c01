// An answer of the device compared with the bytes of a program file, as a
// backup is checked against the device and a sent file against what the
// device stored: the first byte where they differ and what differs there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace kelvara::device {
class DeviceModel;
}

namespace kelvara::exchange {

struct ProgramDifference {
    enum class What {
        Name,    // the program's names differ
        Length,  // the names agree, the lengths do not
        Data,    // the same name and length, other bytes
    };
    What what = What::Data;
    std::size_t at = 0;  // the first byte that differs, counted from 0
    std::string deviceName, fileName;
    std::size_t deviceLength = 0, fileLength = 0;
};

// `device`: the dump and, when one came, the packet, back to back, as a
// program file holds them. Empty when both are the same byte for byte.
// The names are read by `model`'s rule.
std::optional<ProgramDifference> compareProgram(const device::DeviceModel& model,
                                                std::span<const unsigned char> device,
                                                std::span<const unsigned char> file);

// "at byte 212: the data"; "at byte 14: the name ("Grand Hall" on the
// device, "Grand Hal" in the file)"; "at byte 480: the length (512 bytes on
// the device, 480 in the file)". Names as UTF-8.
std::string describe(const ProgramDifference& difference);

}  // namespace kelvara::exchange
