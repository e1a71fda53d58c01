/*
 * Finds the cut by stepping back from the limit: from 0 with `most` 4, a status byte at 4 and data
 * at 3 give 3.
 */
#include "platform/midi/drivers/jack/jack_chunks.h"

namespace kelvara::midi::jack {

std::size_t nextCut(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t most) {
    const std::size_t left = bytes.size() - from;
    if (left <= most)
        return left;
    for (std::size_t length = most; length > 0; --length) {
        if (bytes[from + length] < 0x80)
            return length;
    }
    return most;
}

}  // namespace kelvara::midi::jack
