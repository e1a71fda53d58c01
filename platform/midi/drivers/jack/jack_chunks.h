// Where a long message may be cut into JACK MIDI events. A receiving client
// takes an event that starts with a status byte for a message of its own, so
// a continuation never starts with one: the cut goes before a data byte.
// Pure functions without allocation, for the sending thread and for the
// real-time thread alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvara::midi::jack {

// The largest event the driver writes, and the most it writes in one cycle.
// JACK2's port buffer holds 32 KiB a cycle; 8 KB events with a rest cycle
// after each one pass between clients without loss.
constexpr std::size_t kChunkBytes = 8192;
// An event larger than this is followed by a cycle without output.
constexpr std::size_t kLargeEventBytes = 1024;

// How many bytes of `bytes`, from `from` on, the next event takes when it
// may take at most `most` (> 0): all that is left when it fits; otherwise
// the longest length that leaves a data byte (below 0x80) first for the
// next event, or `most` when the window holds nothing but status bytes
// (nonsense that must still move on).
std::size_t nextCut(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t most);

}  // namespace kelvara::midi::jack
