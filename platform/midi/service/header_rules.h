// What makes a MIDIHDR one the service takes: the rules every service keeps
// for a header given to it, and for one handed over to it (an input buffer
// added, a long message sent). A test double of the service keeps the same
// rules by calling these.
#pragma once

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::midi {

// A header of at least MIDIHDR's size, with a buffer.
inline MMRESULT headerFault(LPMIDIHDR header, UINT headerSize) {
    if (header == nullptr || headerSize < sizeof(MIDIHDR) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

// A header handed over: valid, prepared, and not already held.
inline MMRESULT handOverFault(LPMIDIHDR header, UINT headerSize) {
    if (const MMRESULT r = headerFault(header, headerSize); r != MMSYSERR_NOERROR) {
        return r;
    }
    if ((header->dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    return MMSYSERR_NOERROR;
}

}  // namespace kelvara::midi
