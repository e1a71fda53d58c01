// Placeholder until the drivers arrive: a service that refuses every open.
#include <cstdio>

#include "platform/midi/service_factory.h"

namespace kelvara::midi {
namespace {

// Neither open ever hands out a handle, so no handle a caller could pass to the other calls
// belongs to this service. That is why each of them answers MMSYSERR_INVALHANDLE without looking
// at its arguments.
class RefusingService final : public MidiService {
public:
    // The handle pointer is left unwritten and the callback is never called, so the returned code
    // is the caller's only sign of the refusal; outOpen does the same.
    MMRESULT inOpen(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) override {
        std::fprintf(stderr, "kelvara: no MIDI driver is built yet\n");
        return MMSYSERR_NODRIVER;
    }
    MMRESULT inPrepareHeader(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inUnprepareHeader(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inAddBuffer(HMIDIIN, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inStart(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inStop(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inReset(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT inClose(HMIDIIN) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outOpen(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) override {
        std::fprintf(stderr, "kelvara: no MIDI driver is built yet\n");
        return MMSYSERR_NODRIVER;
    }
    MMRESULT outPrepareHeader(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outUnprepareHeader(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outLongMsg(HMIDIOUT, LPMIDIHDR, UINT) override { return MMSYSERR_INVALHANDLE; }
    MMRESULT outClose(HMIDIOUT) override { return MMSYSERR_INVALHANDLE; }
};

}  // namespace

// Reads no environment despite its name. Each call makes a new object; the registry keeps the
// first one it gets until installService replaces it.
std::shared_ptr<MidiService> createServiceFromEnvironment() {
    return std::make_shared<RefusingService>();
}

}  // namespace kelvara::midi
