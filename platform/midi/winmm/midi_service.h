// Which MIDI service answers the calls of mmsystem.h.
//
// The free functions of mmsystem.h forward to the current service. Unless a
// test installs one, the first call creates the service the environment asks
// for (KELVARA_MIDI=alsa|jack|auto|sim, see README); that choice stands for
// the life of the process.
#pragma once

#include <memory>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::midi {

class MidiService {
  public:
    virtual ~MidiService() = default;

    virtual MMRESULT inOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                            DWORD flags) = 0;
    virtual MMRESULT inPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT inUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT inAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT inStart(HMIDIIN handle) = 0;
    virtual MMRESULT inStop(HMIDIIN handle) = 0;
    virtual MMRESULT inReset(HMIDIIN handle) = 0;
    virtual MMRESULT inClose(HMIDIIN handle) = 0;
    // Driver messages (mmsystem.h); a service answers those it knows.
    virtual MMRESULT inMessage(HMIDIIN /*handle*/, UINT /*message*/, DWORD_PTR /*param1*/,
                               DWORD_PTR /*param2*/) {
        return MMSYSERR_NOTSUPPORTED;
    }

    virtual MMRESULT outOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                             DWORD_PTR instance, DWORD flags) = 0;
    virtual MMRESULT outPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT outUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT outLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) = 0;
    virtual MMRESULT outClose(HMIDIOUT handle) = 0;
};

// Replaces the current service (tests, benchmarks). Passing null drops it,
// so that the next call creates the environment's choice again.
void installService(std::shared_ptr<MidiService> service);

// The current service, created from the environment on first use.
std::shared_ptr<MidiService> currentService();

}  // namespace kelvara::midi
