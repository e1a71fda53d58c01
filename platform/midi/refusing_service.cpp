/*
 * Turns down both opens, input and output, with MMSYSERR_NODRIVER after printing the stored reason
 * to stderr; the caller's handle is left unwritten.
 */
#include "platform/midi/refusing_service.h"

#include <cstdio>

namespace kelvara::midi {

MMRESULT RefusingService::inOpen(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
    std::fprintf(stderr, "kelvara: MIDI input not opened: %s\n", reason_.c_str());
    return MMSYSERR_NODRIVER;
}

MMRESULT RefusingService::outOpen(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
    std::fprintf(stderr, "kelvara: MIDI output not opened: %s\n", reason_.c_str());
    return MMSYSERR_NODRIVER;
}

}  // namespace kelvara::midi
