// The free functions of mmsystem.h, forwarded to the current service.
#include <mutex>
#include <utility>

#include "platform/midi/midi_service.h"
#include "platform/midi/service_factory.h"

namespace kelvara::midi {
namespace {

// A function-local static is built on the first call, even when that call comes from another
// file's static initialisation, and the language makes that first construction thread-safe.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Returns the slot itself, not a copy, so a caller must hold registryMutex() for as long as it
// uses the reference.
std::shared_ptr<MidiService>& installed() {
    static std::shared_ptr<MidiService> service;
    return service;
}

}  // namespace

// A call already running in the old service holds its own reference, so the old service outlives
// the swap until that call returns. If the registry held the last reference, the old service is
// destroyed here under the lock, so its destructor must not call back into the registry.
void installService(std::shared_ptr<MidiService> service) {
    std::lock_guard lock(registryMutex());
    installed() = std::move(service);
}

std::shared_ptr<MidiService> currentService() {
    std::lock_guard lock(registryMutex());
    // Check and creation share one lock, so two threads making the first call get the same
    // service. The mutex is not recursive: createServiceFromEnvironment must not call
    // currentService or installService.
    if (!installed()) {
        installed() = createServiceFromEnvironment();
    }
    return installed();
}

}  // namespace kelvara::midi

using kelvara::midi::currentService;

// The temporary shared_ptr lives until the forwarded call returns, while the registry lock is
// already released, so a service may call these functions again from inside a call.
MMRESULT midiInOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags) {
    return currentService()->inOpen(handle, deviceId, callback, instance, flags);
}
MMRESULT midiInPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->inPrepareHeader(handle, header, headerSize);
}
MMRESULT midiInUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->inUnprepareHeader(handle, header, headerSize);
}
MMRESULT midiInAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->inAddBuffer(handle, header, headerSize);
}
MMRESULT midiInStart(HMIDIIN handle) {
    return currentService()->inStart(handle);
}
MMRESULT midiInStop(HMIDIIN handle) {
    return currentService()->inStop(handle);
}
MMRESULT midiInReset(HMIDIIN handle) {
    return currentService()->inReset(handle);
}
// The service is looked up anew on each call and the handle does not select it: after a swap, a
// handle from the old service reaches the new one.
MMRESULT midiInClose(HMIDIIN handle) {
    return currentService()->inClose(handle);
}

MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
    return currentService()->outOpen(handle, deviceId, callback, instance, flags);
}
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->outPrepareHeader(handle, header, headerSize);
}
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->outUnprepareHeader(handle, header, headerSize);
}
MMRESULT midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return currentService()->outLongMsg(handle, header, headerSize);
}
MMRESULT midiOutClose(HMIDIOUT handle) {
    return currentService()->outClose(handle);
}
