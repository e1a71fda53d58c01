/*
 * Writes each byte as two uppercase hex digits, high nibble first, with spaces only between pairs;
 * empty input gives an empty string.
 */
#include "tools/gsp2101-sim/hex_text.h"

namespace kelvara::sim {

std::string hexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

}  // namespace kelvara::sim
