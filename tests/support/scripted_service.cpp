/*
 * Plays the Windows MIDI calls for tests: it opens devices, takes headers, calls the owner's
 * callbacks and logs each call with its result. A call takes mutex_, asks the script for a
 * refusal, checks its arguments, changes the state and records itself. Input buffers wait in
 * heldBuffers_ until handBack or inReset returns them; output messages wait in inFlight_ until
 * deliverDone completes them. Callbacks run through notifier_ and with mutex_ free, because an
 * owner may call the service again from inside one. Device data they need is therefore copied out
 * under the lock first.
 */
#include "tests/support/scripted_service.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/midi/service/header_rules.h"

namespace kelvara::midi {
namespace {

// The names refuse accepts. They must match the names the calls below pass to callOf, open,
// prepare, unprepare and close, since refusalFor looks a script up by that same text.
constexpr std::array<std::string_view, 13> kCallNames = {
    "midiInOpen",
    "midiInPrepareHeader",
    "midiInUnprepareHeader",
    "midiInAddBuffer",
    "midiInStart",
    "midiInStop",
    "midiInReset",
    "midiInClose",
    "midiOutOpen",
    "midiOutPrepareHeader",
    "midiOutUnprepareHeader",
    "midiOutLongMsg",
    "midiOutClose",
};

// Input and output handles are different types; as plain numbers they share devices_ and the call
// log. Header pointers go to the callbacks in the same form.
DWORD_PTR handleValue(const void* handle) {
    return reinterpret_cast<DWORD_PTR>(handle);
}

// Call with mutex_ held. Other flags stay as they are: PREPARED and INQUEUE become PREPARED and
// DONE, so the owner still has to unprepare the header.
void markHandedBack(LPMIDIHDR header) {
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
}

}  // namespace

ScriptedService::ScriptedService() = default;

ScriptedService::~ScriptedService() = default;

// --- script ---------------------------------------------------------------

void ScriptedService::refuse(std::string_view call, MMRESULT result, Times times, unsigned skip) {
    // A misspelled name would otherwise script a refusal that no call ever meets, and the test
    // would pass or fail for the wrong reason.
    if (std::find(kCallNames.begin(), kCallNames.end(), call) == kCallNames.end()) {
        throw std::invalid_argument("ScriptedService: no call named " + std::string(call));
    }
    std::lock_guard lock(mutex_);
    // A second script for the same call replaces the first, along with what was left of its skip
    // count.
    refusals_.insert_or_assign(std::string(call), Refusal{result, times, skip});
}

void ScriptedService::allow(std::string_view call) {
    std::lock_guard lock(mutex_);
    // Unlike refuse, this takes a name it doesn't know, or one with no script, and does nothing.
    if (const auto it = refusals_.find(call); it != refusals_.end()) {
        refusals_.erase(it);
    }
}

bool ScriptedService::handBack(const std::vector<std::uint8_t>& bytes, UINT code) {
    // A null header stands for the buffer held longest, as inAddBuffer adds at the back and the
    // search starts at the front.
    return handBack(nullptr, bytes, code);
}

bool ScriptedService::handBack(LPMIDIHDR header, const std::vector<std::uint8_t>& bytes,
                               UINT code) {
    // Copies of what the callback needs, used after mutex_ is released.
    Device target;
    Held held;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(heldBuffers_.begin(), heldBuffers_.end(), [&](const Held& h) {
            return header == nullptr || h.header == header;
        });
        if (it == heldBuffers_.end()) {
            return false;
        }
        held = *it;
        // Checked before anything is changed, so that after the throw the buffer is still held and
        // can be handed back with fewer bytes.
        if (bytes.size() > held.header->dwBufferLength) {
            throw std::invalid_argument("ScriptedService: bytes do not fit the buffer");
        }
        heldBuffers_.erase(it);
        if (!bytes.empty()) {
            std::memcpy(held.header->lpData, bytes.data(), bytes.size());
        }
        // Set for empty bytes too: the owner then gets its buffer back with a count of 0.
        held.header->dwBytesRecorded = static_cast<DWORD>(bytes.size());
        markHandedBack(held.header);
        target = devices_.at(held.device);
    }
    // By now the buffer is out of heldBuffers_ and marked done, so the callback may add the same
    // header again through inAddBuffer.
    notifier_.run([=] {
        reinterpret_cast<MidiInProc>(target.callback)(reinterpret_cast<HMIDIIN>(held.device), code,
                                                      target.instance, handleValue(held.header), 0);
    });
    return true;
}

// Sends a notification with parameters of the test's choosing to the first input found in
// devices_. No held buffer is touched, whatever the code says; false means no input is open.
bool ScriptedService::notifyInput(UINT code, DWORD_PTR param1, DWORD_PTR param2) {
    DWORD_PTR handle = 0;
    Device target;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(devices_.begin(), devices_.end(),
                                     [](const auto& device) { return device.second.input; });
        if (it == devices_.end()) {
            return false;
        }
        handle = it->first;
        target = it->second;
    }
    notifier_.run([=] {
        reinterpret_cast<MidiInProc>(target.callback)(reinterpret_cast<HMIDIIN>(handle), code,
                                                      target.instance, param1, param2);
    });
    return true;
}

void ScriptedService::onSent(std::function<void(const std::vector<std::uint8_t>&)> hook) {
    std::lock_guard lock(mutex_);
    // deliverDone copies the hook under the same lock, so a hook replaced during a delivery still
    // serves that delivery.
    onSent_ = std::move(hook);
}

void ScriptedService::holdDone(bool hold) {
    std::lock_guard lock(mutex_);
    // Counts for messages sent from now on. Turning it off doesn't deliver those already in
    // doneHeld_; releaseDone does that.
    holdDone_ = hold;
}

void ScriptedService::releaseDone(std::size_t count) {
    std::vector<LPMIDIHDR> released;
    {
        std::lock_guard lock(mutex_);
        // Stops at whichever ends first: a count of 5 with 2 held releases 2. Taken from the
        // front, they complete in the order they were sent.
        while (count-- > 0 && !doneHeld_.empty()) {
            released.push_back(doneHeld_.front());
            doneHeld_.pop_front();
        }
    }
    // Posted with mutex_ free, since deliverDone takes it.
    for (LPMIDIHDR header : released) {
        notifier_.post([this, header] { deliverDone(header); });
    }
    // The released messages have gone through their callbacks and the onSent hook before the test
    // goes on.
    notifier_.waitIdle();
}

void ScriptedService::waitIdle() {
    notifier_.waitIdle();
}

// --- what happened --------------------------------------------------------

std::vector<ScriptedService::Call> ScriptedService::calls() const {
    std::lock_guard lock(mutex_);
    // A copy, so that the test can walk through it while other threads add calls.
    return calls_;
}

std::vector<std::string> ScriptedService::callNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Call& call : calls_) {
        names.push_back(call.name);
    }
    return names;
}

void ScriptedService::clearCalls() {
    std::lock_guard lock(mutex_);
    // Only the log is emptied. Scripts, open devices, held buffers and sent_ stay.
    calls_.clear();
}

std::size_t ScriptedService::heldBuffers() const {
    std::lock_guard lock(mutex_);
    // Counts the input buffers of all devices together.
    return heldBuffers_.size();
}

std::vector<LPMIDIHDR> ScriptedService::heldHeaders() const {
    std::lock_guard lock(mutex_);
    std::vector<LPMIDIHDR> headers;
    for (const Held& held : heldBuffers_) {
        headers.push_back(held.header);
    }
    return headers;
}

std::size_t ScriptedService::preparedHeaders() const {
    std::lock_guard lock(mutex_);
    // Input and output headers together. close doesn't look at prepared_, so a header left
    // prepared still shows here after its device is closed.
    return prepared_.size();
}

std::size_t ScriptedService::messagesInFlight() const {
    std::lock_guard lock(mutex_);
    // Includes the messages in doneHeld_, because an entry leaves inFlight_ only in deliverDone.
    return inFlight_.size();
}

std::size_t ScriptedService::doneHeld() const {
    std::lock_guard lock(mutex_);
    return doneHeld_.size();
}

std::size_t ScriptedService::openDevices() const {
    std::lock_guard lock(mutex_);
    return devices_.size();
}

std::vector<std::vector<std::uint8_t>> ScriptedService::sentMessages() const {
    std::lock_guard lock(mutex_);
    // In the order of completion; a message accepted but not yet delivered is missing here.
    return sent_;
}

// --- input ----------------------------------------------------------------

MMRESULT ScriptedService::inOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback,
                                 DWORD_PTR instance, DWORD flags) {
    DWORD_PTR value = 0;
    const MMRESULT result = open("midiInOpen", true, &value, deviceId, callback, instance, flags);
    // On a refusal the caller's handle keeps the value it had.
    if (result == MMSYSERR_NOERROR) {
        *handle = reinterpret_cast<HMIDIIN>(value);
    }
    return result;
}

MMRESULT ScriptedService::inPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    // The flag says which kind of device the handle must belong to; an output handle here gives
    // MMSYSERR_INVALHANDLE.
    return prepare("midiInPrepareHeader", true, handleValue(handle), header, headerSize);
}

MMRESULT ScriptedService::inUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return unprepare("midiInUnprepareHeader", true, handleValue(handle), header, headerSize);
}

// With mutex_ held: why a call on a header is refused (a scripted refusal,
// a bad argument or handle), or MMSYSERR_NOERROR.
MMRESULT ScriptedService::headerCallRefusal(const Call& call, bool input, LPMIDIHDR header,
                                            UINT headerSize) {
    // The script is asked first, so even a call with a bad header or handle uses up one step of a
    // skip count or a single refusal.
    if (const MMRESULT refused = refusalFor(call.name); refused != MMSYSERR_NOERROR) {
        return refused;
    }
    if (const MMRESULT fault = midi::headerFault(header, headerSize); fault != MMSYSERR_NOERROR) {
        return fault;
    }
    if (!isOpen(call.handle, input)) {
        return MMSYSERR_INVALHANDLE;
    }
    return MMSYSERR_NOERROR;
}

// With mutex_ held: as headerCallRefusal, and a header must be prepared and
// not held already.
MMRESULT ScriptedService::handOverRefusal(const Call& call, bool input, LPMIDIHDR header,
                                          UINT headerSize) {
    // The general checks go first, so an unknown handle is reported ahead of a header in the wrong
    // state.
    if (const MMRESULT refused = headerCallRefusal(call, input, header, headerSize);
        refused != MMSYSERR_NOERROR) {
        return refused;
    }
    return midi::handOverFault(header, headerSize);
}

MMRESULT ScriptedService::inAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    const Call call = callOf("midiInAddBuffer", handleValue(handle), header);
    if (const MMRESULT refused = handOverRefusal(call, true, header, headerSize);
        refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    // DONE is cleared because the header may be coming round again after an earlier return.
    // INQUEUE makes unprepare refuse it until it is handed back.
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    // The handle is kept with the header, so that inReset and close can tell one device's buffers
    // from another's.
    heldBuffers_.push_back(Held{call.handle, header});
    return record(call, MMSYSERR_NOERROR);
}

// Only checked and logged: no started state is kept, and handBack and notifyInput deliver without
// a start.
MMRESULT ScriptedService::inStart(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    const Call call = callOf("midiInStart", handleValue(handle));
    const MMRESULT refused = refusalFor(call.name);
    if (refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    return record(call, isOpen(call.handle, true) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE);
}

// Checked and logged like inStart. Buffers stay held after a stop; inReset is the call that
// returns them.
MMRESULT ScriptedService::inStop(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    const Call call = callOf("midiInStop", handleValue(handle));
    const MMRESULT refused = refusalFor(call.name);
    if (refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    return record(call, isOpen(call.handle, true) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE);
}

MMRESULT ScriptedService::inReset(HMIDIIN handle) {
    // Filled under the lock, used after it is released.
    Device target;
    std::vector<LPMIDIHDR> returned;
    {
        std::lock_guard lock(mutex_);
        const Call call = callOf("midiInReset", handleValue(handle));
        const MMRESULT refused = refusalFor(call.name);
        if (refused != MMSYSERR_NOERROR) {
            return record(call, refused);
        }
        if (!isOpen(call.handle, true)) {
            return record(call, MMSYSERR_INVALHANDLE);
        }
        // Copied, because devices_ may only be read under mutex_ and the callbacks run without it.
        target = devices_.at(call.handle);
        // Takes this device's buffers alone, in the order they were added. erase gives the next
        // position, so the iterator moves on by itself only when a buffer is kept.
        for (auto it = heldBuffers_.begin(); it != heldBuffers_.end();) {
            if (it->device == call.handle) {
                // A count of 0 lets the owner tell a buffer returned by the reset from one that
                // carries data.
                it->header->dwBytesRecorded = 0;
                markHandedBack(it->header);
                returned.push_back(it->header);
                it = heldBuffers_.erase(it);
            } else {
                ++it;
            }
        }
        // Recorded before the callbacks run, so that any calls they make stand after the reset in
        // the log.
        record(call, MMSYSERR_NOERROR);
    }
    // Every buffer is back with its owner before the reset returns.
    notifier_.run([=] {
        for (LPMIDIHDR header : returned) {
            reinterpret_cast<MidiInProc>(target.callback)(handle, MIM_LONGDATA, target.instance,
                                                          handleValue(header), 0);
        }
    });
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedService::inClose(HMIDIIN handle) {
    return close("midiInClose", true, handleValue(handle));
}

// --- output ---------------------------------------------------------------

MMRESULT ScriptedService::outOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                                  DWORD_PTR instance, DWORD flags) {
    DWORD_PTR value = 0;
    const MMRESULT result = open("midiOutOpen", false, &value, deviceId, callback, instance, flags);
    // As in inOpen, a refusal leaves the caller's handle untouched.
    if (result == MMSYSERR_NOERROR) {
        *handle = reinterpret_cast<HMIDIOUT>(value);
    }
    return result;
}

MMRESULT ScriptedService::outPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return prepare("midiOutPrepareHeader", false, handleValue(handle), header, headerSize);
}

MMRESULT ScriptedService::outUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return unprepare("midiOutUnprepareHeader", false, handleValue(handle), header, headerSize);
}

// Accepts a message and returns without waiting for its completion. The bytes are read later, in
// deliverDone, so the header and its data must stay alive until the callback reports MOM_DONE.
MMRESULT ScriptedService::outLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    bool deliverNow = false;
    {
        std::lock_guard lock(mutex_);
        const Call call = callOf("midiOutLongMsg", handleValue(handle), header);
        if (const MMRESULT refused = handOverRefusal(call, false, header, headerSize);
            refused != MMSYSERR_NOERROR) {
            return record(call, refused);
        }
        // Until markHandedBack clears INQUEUE, the header can't be unprepared.
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        // Entered before the delivery is posted, as deliverDone finds the device through this
        // entry.
        inFlight_.emplace(header, call.handle);
        if (holdDone_) {
            doneHeld_.push_back(header);
        } else {
            deliverNow = true;
        }
        // Logged under the same lock that accepted the message, ahead of any call its completion
        // leads to.
        record(call, MMSYSERR_NOERROR);
    }
    // Posted after the lock is released. The caller may go on before or after the callback runs,
    // and must be ready for both.
    if (deliverNow) {
        notifier_.post([this, header] { deliverDone(header); });
    }
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedService::outClose(HMIDIOUT handle) {
    return close("midiOutClose", false, handleValue(handle));
}

// --- shared ---------------------------------------------------------------

MMRESULT ScriptedService::open(std::string_view name, bool input, DWORD_PTR* handle, UINT deviceId,
                               DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    // Serves inOpen and outOpen. The arguments are put in the log entry before any check, so a
    // refused open still shows what was asked for.
    std::lock_guard lock(mutex_);
    Call call = callOf(name, 0);
    call.deviceId = deviceId;
    call.instance = instance;
    call.flags = flags;
    const MMRESULT refused = refusalFor(call.name);
    if (refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    // One input device (0); output reaches the same device as 0 or the mapper.
    const bool knownDevice = input ? deviceId == 0 : (deviceId == 0 || deviceId == MIDI_MAPPER);
    // For example, MIDI_MAPPER opens as an output but gives MMSYSERR_BADDEVICEID as an input.
    if (!knownDevice) {
        return record(call, MMSYSERR_BADDEVICEID);
    }
    if (flags != CALLBACK_FUNCTION) {
        return record(call, MMSYSERR_INVALFLAG);  // the only kind served
    }
    // Each delivery calls this address without a check, so a zero must be stopped here.
    if (callback == 0) {
        return record(call, MMSYSERR_INVALPARAM);
    }
    // One counter serves inputs and outputs, and a closed handle's number isn't given out again,
    // so a stale handle is found to be invalid.
    call.handle = ++lastHandle_;
    devices_.emplace(call.handle, Device{input, callback, instance});
    *handle = call.handle;
    return record(call, MMSYSERR_NOERROR);
}

MMRESULT ScriptedService::prepare(std::string_view name, bool input, DWORD_PTR handle,
                                  LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    const Call call = callOf(name, handle, header);
    if (const MMRESULT refused = headerCallRefusal(call, input, header, headerSize);
        refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    // Added to the flags already there, as the header belongs to the caller.
    header->dwFlags |= MHDR_PREPARED;
    prepared_.insert(header);
    return record(call, MMSYSERR_NOERROR);
}

MMRESULT ScriptedService::unprepare(std::string_view name, bool input, DWORD_PTR handle,
                                    LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    const Call call = callOf(name, handle, header);
    if (const MMRESULT refused = headerCallRefusal(call, input, header, headerSize);
        refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    // The header is still in heldBuffers_ or inFlight_. Nothing is changed, so the owner can try
    // again once its callback has run.
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return record(call, MIDIERR_STILLPLAYING);
    }
    header->dwFlags &= ~MHDR_PREPARED;
    prepared_.erase(header);
    return record(call, MMSYSERR_NOERROR);
}

MMRESULT ScriptedService::close(std::string_view name, bool input, DWORD_PTR handle) {
    std::lock_guard lock(mutex_);
    const Call call = callOf(name, handle);
    const MMRESULT refused = refusalFor(call.name);
    if (refused != MMSYSERR_NOERROR) {
        return record(call, refused);
    }
    if (!isOpen(handle, input)) {
        return record(call, MMSYSERR_INVALHANDLE);
    }
    // An output message counts until deliverDone takes it from inFlight_, so one kept back by
    // holdDone blocks the close until releaseDone. An input with buffers needs inReset first. This
    // also keeps the device in devices_ for as long as deliverDone has to look it up.
    const bool stillHeld =
        std::any_of(heldBuffers_.begin(), heldBuffers_.end(),
                    [&](const Held& held) { return held.device == handle; }) ||
        std::any_of(inFlight_.begin(), inFlight_.end(),
                    [&](const auto& message) { return message.second == handle; });
    if (stillHeld) {
        return record(call, MIDIERR_STILLPLAYING);
    }
    devices_.erase(handle);
    return record(call, MMSYSERR_NOERROR);
}

// Completes one accepted message, on the notification thread. The header must still be in
// inFlight_, and mutex_ must be free.
void ScriptedService::deliverDone(LPMIDIHDR header) {
    Device target;
    DWORD_PTR handle = 0;
    std::vector<std::uint8_t> sent;
    std::function<void(const std::vector<std::uint8_t>&)> onSent;
    {
        std::lock_guard lock(mutex_);
        const auto it = inFlight_.find(header);
        handle = it->second;
        // Gone before the callback runs, so the owner may send the same header again or close the
        // device from there.
        inFlight_.erase(it);
        // The bytes go out now, not when the message was accepted: a port
        // that did not copy its caller's bytes shows here.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
        sent.assign(bytes, bytes + header->dwBufferLength);
        // Stored before the callback and the hook, so that both find the message in sentMessages.
        sent_.push_back(sent);
        // Must come before the callback: an owner that unprepares the header there would otherwise
        // get MIDIERR_STILLPLAYING.
        markHandedBack(header);
        target = devices_.at(handle);
        onSent = onSent_;
    }
    reinterpret_cast<MidiOutProc>(target.callback)(reinterpret_cast<HMIDIOUT>(handle), MOM_DONE,
                                                   target.instance, handleValue(header), 0);
    // The hook gets the copy, because the owner may have freed or refilled the header in its
    // callback. It runs with mutex_ free and can call handBack to script a device's answer.
    if (onSent) {
        onSent(sent);
    }
}

// Call with mutex_ held, and once per call, as asking uses up the script. With skip 2 and
// Times::Once, the first two calls pass while skip goes from 2 to 0, the third is refused and
// removes the script, and the fourth passes.
MMRESULT ScriptedService::refusalFor(std::string_view name) {
    const auto it = refusals_.find(name);
    if (it == refusals_.end()) {
        return MMSYSERR_NOERROR;
    }
    if (it->second.skip > 0) {
        --it->second.skip;
        return MMSYSERR_NOERROR;
    }
    const MMRESULT result = it->second.result;
    // With another value of times the script stays, refusing each further call until allow or a
    // new refuse.
    if (it->second.times == Times::Once) {
        refusals_.erase(it);
    }
    return result;
}

// Call with mutex_ held. Returning the result lets a caller log a call and answer it in one
// statement.
MMRESULT ScriptedService::record(Call call, MMRESULT result) {
    call.result = result;
    calls_.push_back(std::move(call));
    return result;
}

ScriptedService::Call ScriptedService::callOf(std::string_view name, DWORD_PTR handle,
                                              LPMIDIHDR header) const {
    // Holds what is known as the call begins; record adds the result.
    Call call;
    call.name = std::string(name);
    call.handle = handle;
    call.header = header;
    call.fromNotificationThread = notifier_.onThisThread();
    return call;
}

bool ScriptedService::isOpen(DWORD_PTR handle, bool input) const {
    const auto it = devices_.find(handle);
    // The kind must match too: an input's handle given to outClose counts as not open.
    return it != devices_.end() && it->second.input == input;
}

}  // namespace kelvara::midi
