// A MIDI byte: its time on a cable, and how a byte is shown in a text.
//
// A MIDI cable carries 31,250 bits a second, ten bits a byte (a start bit,
// eight data bits, a stop bit), so 3,125 bytes a second: the simulated
// device's cable keeps that pace, and every wait that must outlast a
// message's time on a real cable counts with it.
#pragma once

#include <cstdint>
#include <string>

namespace kelvara::midi {

inline constexpr std::uint64_t kCableMicrosPerByte = 320;

// "E9": two upper-case hexadecimal digits.
inline std::string hexByte(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace kelvara::midi
