// The two heap allocations of a MIDI block: a buffer header and the data
// buffer its lpData points to. They cross the MIDI service, which borrows
// them between an add (or long message) and the notification that hands them
// back, and a consumer may keep the data buffer alone, so they are plain
// allocations with one owner at a time instead of RAII objects; these are the
// only places that make or release them.
#pragma once

#include <cstdint>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::win_midi {

// A header and a data buffer of `length` bytes, lpData pointing to it,
// dwBufferLength set, no flags: what either port lends to the service. Null
// when memory is short, with nothing left allocated; the ports report that
// as MIDI_ERROR.
midihdr_tag* newBlock(std::uint32_t length) noexcept;
inline void releaseBlockHeader(midihdr_tag* header) noexcept {
    delete header;
}
void releaseBlockData(char* data) noexcept;

// Data buffers allocated and not yet released, receive and transmit alike:
// the tests' proof that every block handed out came back.
std::int64_t liveBlockBuffers() noexcept;

// Data buffer first, then the header.
inline void releaseBlock(midihdr_tag* header) noexcept {
    releaseBlockData(header->lpData);
    releaseBlockHeader(header);
}

}  // namespace kelvara::win_midi
