// The free functions of mmsystem.h, forwarded to the service that opened
// the handle, and opens to the current one.
//
// The current service is made on first use for the selection in effect;
// a new selection (renewServiceAtNextOpen) replaces it at the next open.
// A service lives on while a handle it opened is open, so that ports open
// when the selection changed finish on the service they began on. The
// registry's lock is never held across a call into a service: the
// service's notifications call back into these functions.
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/midi/selection/service_factory.h"
#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {
namespace {

struct Registry {
    std::mutex mutex;
    std::shared_ptr<MidiService> current;
    bool renew = false;
    std::map<std::uintptr_t, std::shared_ptr<MidiService>> opened;  // by handle
};

Registry& registry() {
    static Registry r;
    return r;
}

template <typename Handle>
std::uintptr_t keyOf(Handle handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

std::shared_ptr<MidiService> serviceForOpen() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    if (r.current && !r.renew)
        return r.current;
    lock.unlock();
    // Made without the lock: a driver may take its time.
    std::shared_ptr<MidiService> made = createServiceFromEnvironment();
    lock.lock();
    if (!r.current || r.renew) {
        r.current = std::move(made);
        r.renew = false;
    }
    return r.current;
}

template <typename Handle>
std::shared_ptr<MidiService> serviceOf(Handle handle) {
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (const auto it = r.opened.find(keyOf(handle)); it != r.opened.end())
            return it->second;
        if (r.current)
            return r.current;
    }
    return currentService();
}

template <typename Handle>
void opened(Handle handle, std::shared_ptr<MidiService> service) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.opened[keyOf(handle)] = std::move(service);
}

template <typename Handle>
void closed(Handle handle) {
    std::shared_ptr<MidiService> last;  // released after the lock
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto it = r.opened.find(keyOf(handle)); it != r.opened.end()) {
        last = std::move(it->second);
        r.opened.erase(it);
    }
}

}  // namespace

void installService(std::shared_ptr<MidiService> service) {
    // Released after the lock: a service may call back as it goes.
    std::shared_ptr<MidiService> old;
    std::map<std::uintptr_t, std::shared_ptr<MidiService>> forgotten;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    old = std::exchange(r.current, std::move(service));
    // The handles of services given up are forgotten: another service may
    // hand out the same values.
    forgotten.swap(r.opened);
    r.renew = false;
}

std::shared_ptr<MidiService> currentService() {
    return serviceForOpen();
}

void renewServiceAtNextOpen() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.renew = true;
}

}  // namespace kelvara::midi

using kelvara::midi::serviceForOpen;
using kelvara::midi::serviceOf;

MMRESULT midiInOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags) {
    auto service = serviceForOpen();
    const MMRESULT result = service->inOpen(handle, deviceId, callback, instance, flags);
    if (result == MMSYSERR_NOERROR)
        kelvara::midi::opened(*handle, std::move(service));
    return result;
}
MMRESULT midiInPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->inPrepareHeader(handle, header, headerSize);
}
MMRESULT midiInUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->inUnprepareHeader(handle, header, headerSize);
}
MMRESULT midiInAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->inAddBuffer(handle, header, headerSize);
}
MMRESULT midiInStart(HMIDIIN handle) {
    return serviceOf(handle)->inStart(handle);
}
MMRESULT midiInStop(HMIDIIN handle) {
    return serviceOf(handle)->inStop(handle);
}
MMRESULT midiInReset(HMIDIIN handle) {
    return serviceOf(handle)->inReset(handle);
}
MMRESULT midiInClose(HMIDIIN handle) {
    // Whatever the service said, the port is done with the handle.
    const MMRESULT result = serviceOf(handle)->inClose(handle);
    kelvara::midi::closed(handle);
    return result;
}
MMRESULT midiInMessage(HMIDIIN handle, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    return serviceOf(handle)->inMessage(handle, message, param1, param2);
}

MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
    auto service = serviceForOpen();
    const MMRESULT result = service->outOpen(handle, deviceId, callback, instance, flags);
    if (result == MMSYSERR_NOERROR)
        kelvara::midi::opened(*handle, std::move(service));
    return result;
}
MMRESULT midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->outPrepareHeader(handle, header, headerSize);
}
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->outUnprepareHeader(handle, header, headerSize);
}
MMRESULT midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return serviceOf(handle)->outLongMsg(handle, header, headerSize);
}
MMRESULT midiOutClose(HMIDIOUT handle) {
    const MMRESULT result = serviceOf(handle)->outClose(handle);
    kelvara::midi::closed(handle);
    return result;
}
