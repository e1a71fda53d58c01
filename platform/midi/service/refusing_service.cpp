/*
 * Answers both opens with MMSYSERR_NODRIVER, first passing the stored reason to the handler if one
 * is set.
 */
#include "platform/midi/service/refusing_service.h"

namespace kelvara::midi {

MMRESULT RefusingService::inOpen(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
    if (refused_)
        refused_(true, reason_);
    return MMSYSERR_NODRIVER;
}

MMRESULT RefusingService::outOpen(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
    if (refused_)
        refused_(false, reason_);
    return MMSYSERR_NODRIVER;
}

}  // namespace kelvara::midi
