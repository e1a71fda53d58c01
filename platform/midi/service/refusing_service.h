// A service that refuses every open, telling `refused` why: what the
// process gets when the environment asks for a driver that cannot exist.
#pragma once

#include <functional>
#include <string>

#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {

// No open succeeds here, so no handle is ever handed out and each override that takes one answers
// MMSYSERR_INVALHANDLE without looking at it. Such calls can still arrive: the registry sends a
// handle it does not know to the current service. inMessage is not overridden, so the base class
// answers it.
class RefusingService final : public MidiService {
  public:
    using Refused = std::function<void(bool input, const std::string& reason)>;
    RefusingService(std::string reason, Refused refused)
        : reason_(std::move(reason)), refused_(std::move(refused)) {}

    // Leaves the caller's handle variable unwritten, as outOpen does.
    MMRESULT inOpen(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) override;
    MMRESULT inPrepareHeader(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inUnprepareHeader(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inAddBuffer(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inStart(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inStop(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inReset(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inClose(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outOpen(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) override;
    MMRESULT outPrepareHeader(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outUnprepareHeader(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outLongMsg(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outClose(HMIDIOUT) override { return MMSYSERR_INVALHANDLE; }

  private:
    std::string reason_;
    // May be empty; both opens test it before the call and refuse either way.
    Refused refused_;
};

}  // namespace kelvara::midi
