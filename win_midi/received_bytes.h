// A block taken from the input port as the bytes it holds, the one place
// where a MIDIHDR becomes a message: its recorded bytes, bounded by its
// buffer; none without data. So nothing downstream ever reads past what
// was received.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::win_midi {

inline std::span<std::uint8_t> receivedBytes(MIDIHDR& block) {
    if (block.lpData == nullptr) {
        return {};
    }
    return {reinterpret_cast<std::uint8_t*>(block.lpData),
            std::min(block.dwBytesRecorded, block.dwBufferLength)};
}

inline std::span<const std::uint8_t> receivedBytes(const MIDIHDR& block) {
    if (block.lpData == nullptr) {
        return {};
    }
    return {reinterpret_cast<const std::uint8_t*>(block.lpData),
            std::min(block.dwBytesRecorded, block.dwBufferLength)};
}

}  // namespace kelvara::win_midi
