/*
 * Turns a driver's byte stream and message sending into the MIDI calls' handles, lent headers and
 * callbacks. One input and one output slot, guarded by mutex_, hold the open devices; the driver's
 * opens, closes and sends are called with the lock released. Received bytes go through the
 * assembler into buffers lent by inAddBuffer, and sent headers come back through messageSent.
 * Owner callbacks go through notify() and are not called under the lock. A close stops the driver,
 * returns what is lent, queues the close message, waits for the callbacks and only then frees the
 * slot.
 */
#include "platform/midi/service/standard_service.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/midi/service/header_rules.h"

namespace kelvara::midi {
namespace {

constexpr DWORD kCallbackKindMask = 0x00070000u;
constexpr DWORD kCallbackNull = 0;

// Only a function callback or none is accepted. Bits outside the mask are ignored, so an extra
// flag there does not cause a refusal.
bool validCallbackKind(DWORD flags) {
    const DWORD kind = flags & kCallbackKindMask;
    return kind == CALLBACK_FUNCTION || kind == kCallbackNull;
}

template <typename Handle>
Handle handleFor(std::uintptr_t id) {
    return reinterpret_cast<Handle>(id);
}

}  // namespace

// The question goes to driver_, as the parameter has been moved from by then. Members initialise
// in declaration order, so driver_ must stay declared before driverCarries_.
StandardService::StandardService(std::unique_ptr<MidiDriver> driver, std::size_t backlogLimit)
    : driver_(std::move(driver)),
      backlogLimit_(backlogLimit),
      driverCarries_(driver_->carriesNotifications()) {
    driver_->setSettle([this] { waitIdle(); });
    driver_->setDisconnectHandler(
        [this](bool input, const std::string& what) { disconnected(input, what); });
}

// The scope of a call coming from the driver. It holds mutex_ throughout and, if the driver's
// thread may carry notifications, has notify() queue them and runs them on this same thread at the
// end. Otherwise it is a plain lock and notify() posts as usual.
class StandardService::DriverCall {
  public:
    explicit DriverCall(StandardService& service) : service_(service), lock_(service.mutex_) {
        service_.inDriverCall_ = service_.driverCarries_;
    }
    ~DriverCall() {
        // The flag is cleared while the lock still guards it. The callbacks run after the unlock,
        // because they may call back into the service and take mutex_ again.
        service_.inDriverCall_ = false;
        lock_.unlock();
        if (service_.driverCarries_)
            service_.notifications_.runQueuedHere();
    }
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;

  private:
    StandardService& service_;
    std::unique_lock<std::mutex> lock_;
};

// The caller holds mutex_, which guards inDriverCall_: an owner's thread can never see the flag
// that a driver's call has set.
void StandardService::notify(std::function<void()> job, std::uintptr_t id) {
    if (inDriverCall_)
        notifications_.queue(std::move(job), id);
    else
        notifications_.post(std::move(job), id);
}

namespace {

// Tells an open device's owner, once, that the driver lost it. The caller
// holds the lock; `notify` queues the call of the owner's callback.
template <typename Handle, typename Open, typename Notify>
void tellDisconnected(Open& open, UINT message, const std::string& what, Notify notify) {
    // A close queues its message and sets `closing` in one locked section, so this test keeps a
    // disconnection from being told after the close message.
    if (!open || open->closing || open->disconnected || open->proc == nullptr)
        return;
    open->disconnected = true;
    const std::uintptr_t id = open->id;
    const auto proc = open->proc;
    const DWORD_PTR instance = open->instance;
    // The job copies `what`, since the driver's string may be gone when it runs. The pointer the
    // callback gets is into that copy, so an owner that wants the text later must copy it.
    notify(
        [proc, id, instance, message, what] {
            proc(handleFor<Handle>(id), message, instance,
                 reinterpret_cast<DWORD_PTR>(what.c_str()), 0);
        },
        id);
}

}  // namespace

// Only marks the device and tells its owner: the slot stays taken until the owner closes the
// handle.
void StandardService::disconnected(bool input, const std::string& what) {
    DriverCall call(*this);
    const auto notifyOf = [this](std::function<void()> job, std::uintptr_t id) {
        notify(std::move(job), id);
    };
    if (input)
        tellDisconnected<HMIDIIN>(input_, MIM_DISCONNECTED, what, notifyOf);
    else
        tellDisconnected<HMIDIOUT>(output_, MOM_DISCONNECTED, what, notifyOf);
}

StandardService::~StandardService() {
    std::optional<std::uintptr_t> in;
    std::optional<std::uintptr_t> out;
    {
        std::lock_guard lock(mutex_);
        if (input_)
            in = input_->id;
        if (output_)
            out = output_->id;
    }
    // Called without the lock, which inClose and outClose take themselves. Only the ids were
    // copied out under it.
    if (in)
        inClose(handleFor<HMIDIIN>(*in));
    if (out)
        outClose(handleFor<HMIDIOUT>(*out));
    // The driver goes before the notification thread: an action of its that
    // is still running may wait for the notifications to settle.
    driver_.reset();
}

std::uintptr_t StandardService::nextId() {
    // Handles are never reused, not even by another service of the process,
    // so a stale one is always refused (and the registry can tell which
    // service a handle belongs to).
    static std::atomic<std::uintptr_t> last{0};
    // The addition yields the new total: the first id is 0x1000 + 16 = 0x1010, the next 0x1020.
    // The atomic keeps ids distinct when two services open at once.
    return 0x1000 + (last += 16);
}

bool StandardService::knownInput(HMIDIIN handle) const {
    return input_ && handleFor<HMIDIIN>(input_->id) == handle;
}

bool StandardService::knownOutput(HMIDIOUT handle) const {
    return output_ && handleFor<HMIDIOUT>(output_->id) == handle;
}

// Stricter than knownInput: once `closing` is set, calls that lend buffers or start recording are
// refused, while prepare and unprepare, which go by known(), still work for callbacks that clean
// up the last headers.
bool StandardService::isInput(HMIDIIN handle) const {
    return knownInput(handle) && !input_->closing;
}

bool StandardService::isOutput(HMIDIOUT handle) const {
    return knownOutput(handle) && !output_->closing;
}

bool StandardService::known(Direction direction, std::uintptr_t handle) const {
    return direction == Direction::In ? knownInput(handleFor<HMIDIIN>(handle))
                                      : knownOutput(handleFor<HMIDIOUT>(handle));
}

// ---- headers, either direction -------------------------------------------------

MMRESULT StandardService::prepareHeader(Direction direction, std::uintptr_t handle,
                                        LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    if (!known(direction, handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT r = headerFault(header, headerSize); r != MMSYSERR_NOERROR)
        return r;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::unprepareHeader(Direction direction, std::uintptr_t handle,
                                          LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    if (!known(direction, handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT r = headerFault(header, headerSize); r != MMSYSERR_NOERROR)
        return r;
    // A header still lent must stay prepared: its owner may free the memory once this call
    // succeeds.
    if ((header->dwFlags & MHDR_INQUEUE) != 0)
        return MIDIERR_STILLPLAYING;
    // Clearing a flag that is not set changes nothing, so unpreparing twice succeeds both times.
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

void StandardService::waitIdle() {
    notifications_.waitIdle();
}

std::size_t StandardService::droppedMessages() const {
    std::lock_guard lock(mutex_);
    // With no input open, this is the count saved by the last inClose. Each close replaces it, so
    // counts are not added up over several opens.
    return input_ ? input_->assembler->droppedMessages() : droppedBeforeClose_;
}

// ---- input -------------------------------------------------------------------

template <typename Handle, typename Device, typename OpenDriver>
MMRESULT StandardService::openDevice(std::optional<Device>& slot, Device device, Handle* handle,
                                     bool deviceIdValid, DWORD_PTR callback, DWORD flags,
                                     UINT openedMessage, OpenDriver openDriver) {
    if (handle == nullptr)
        return MMSYSERR_INVALPARAM;
    if (!deviceIdValid)
        return MMSYSERR_BADDEVICEID;
    if (!validCallbackKind(flags))
        return MMSYSERR_INVALFLAG;
    std::uintptr_t id = 0;
    {
        std::lock_guard lock(mutex_);
        // The slot is filled before the driver opens, so a second open meanwhile gets
        // MMSYSERR_ALLOCATED and a driver that calls in early already finds a device.
        if (slot)
            return MMSYSERR_ALLOCATED;
        id = nextId();
        device.id = id;
        if ((flags & kCallbackKindMask) == CALLBACK_FUNCTION) {
            device.proc = reinterpret_cast<decltype(device.proc)>(callback);
        }
        slot = std::move(device);
    }
    // Opened outside the lock: the driver may deliver at once.
    if (const MMRESULT result = openDriver(); result != MMSYSERR_NOERROR) {
        std::lock_guard lock(mutex_);
        // A refused open frees the slot for another try; *handle has not been written and no open
        // message is sent.
        slot.reset();
        return result;
    }
    *handle = handleFor<Handle>(id);
    // The handle is stored before the open message is queued, so a callback that reads the owner's
    // variable finds it set. The slot is tested again because the lock was released during the
    // driver's open.
    std::lock_guard lock(mutex_);
    if (slot && slot->proc != nullptr) {
        const auto proc = slot->proc;
        const DWORD_PTR instance = slot->instance;
        notify([proc, id, instance,
                openedMessage] { proc(handleFor<Handle>(id), openedMessage, instance, 0, 0); },
               id);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::inOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback,
                                 DWORD_PTR instance, DWORD flags) {
    Input input;
    input.instance = instance;
    // A fresh assembler for each open, so no partial message or backlog of an earlier session
    // carries over.
    input.assembler = std::make_unique<SysExAssembler>(backlogLimit_);
    return openDevice(input_, std::move(input), handle, deviceId == 0, callback, flags, MIM_OPEN,
                      [this] { return driver_->openInput(*this); });
}

MMRESULT StandardService::inPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return prepareHeader(Direction::In, reinterpret_cast<std::uintptr_t>(handle), header,
                         headerSize);
}

MMRESULT StandardService::inUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    return unprepareHeader(Direction::In, reinterpret_cast<std::uintptr_t>(handle), header,
                           headerSize);
}

MMRESULT StandardService::inAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) {
    std::lock_guard lock(mutex_);
    // `started` is not asked for, so buffers can be lent before recording begins.
    if (!isInput(handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT r = handOverFault(header, headerSize); r != MMSYSERR_NOERROR)
        return r;
    input_->assembler->addBuffer(header);  // the backlog may fill it at once
    postLongData(input_->assembler->takeFilled());
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::inStart(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    if (!isInput(handle))
        return MMSYSERR_INVALHANDLE;
    input_->started = true;
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::inStop(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    if (!isInput(handle))
        return MMSYSERR_INVALHANDLE;
    input_->started = false;
    // Flag and assembler change under one lock, so no chunk falls between them. Only what
    // takeFilled() gives is posted; other buffers stay lent until inReset or inClose.
    input_->assembler->interrupt();
    postLongData(input_->assembler->takeFilled());
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::inReset(HMIDIIN handle) {
    std::uintptr_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!isInput(handle))
            return MMSYSERR_INVALHANDLE;
        id = input_->id;
        input_->started = false;
        postLongData(input_->assembler->reset());
    }
    // The owner's callback takes the owner's locks: wait without ours.
    notifications_.waitDone(id);
    return MMSYSERR_NOERROR;
}

MMRESULT StandardService::inClose(HMIDIIN handle) {
    std::uintptr_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!isInput(handle))
            return MMSYSERR_INVALHANDLE;
        id = input_->id;
        input_->started = false;
    }
    // Called without mutex_: a receive() that is running needs that lock, and waiting for it here
    // with the lock held would deadlock. With `started` already false, bytes that still arrive are
    // dropped.
    driver_->closeInput();  // no receive() after this; it may wait for one running
    {
        std::lock_guard lock(mutex_);
        if (!isInput(handle))
            return MMSYSERR_INVALHANDLE;  // closed meanwhile
        // Buffers still held go back before the close completes (an implied
        // reset), so that nothing lent is ever lost.
        postLongData(input_->assembler->reset());
        // Queued behind the returned buffers, so the close message is the last one for this
        // handle.
        if (input_->proc != nullptr) {
            const MidiInProc proc = input_->proc;
            const DWORD_PTR instance = input_->instance;
            notify(
                [proc, id, instance] { proc(handleFor<HMIDIIN>(id), MIM_CLOSE, instance, 0, 0); },
                id);
        }
        // Saved now, because the assembler goes away with the slot.
        droppedBeforeClose_ = input_->assembler->droppedMessages();
        input_->closing = true;
    }
    // The slot outlives the queued callbacks, so one that unprepares its header still finds a
    // known handle. Until the slot is freed, a new open gets MMSYSERR_ALLOCATED.
    notifications_.waitDone(id);
    std::lock_guard lock(mutex_);
    input_.reset();
    return MMSYSERR_NOERROR;
}

void StandardService::receive(std::span<const std::uint8_t> bytes) {
    DriverCall call(*this);
    if (!input_ || input_->closing || !input_->started) {
        return;  // input not running: nothing is recorded
    }
    // Counted before the assembler sees them, so bytes that end up in no buffer count as well.
    input_->bytesReceived += bytes.size();
    input_->assembler->feed(bytes);
    postLongData(input_->assembler->takeFilled());
}

// Here param1 is the address of a 64-bit counter that the owner provides. The count runs from the
// open and is not cleared by a stop or start: 10 bytes, a stop, a start and 5 more bytes give 15.
MMRESULT StandardService::inMessage(HMIDIIN handle, UINT message, DWORD_PTR param1, DWORD_PTR) {
    if (message != MIDM_BYTESRECEIVED)
        return MMSYSERR_NOTSUPPORTED;
    if (param1 == 0)
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(mutex_);
    if (!isInput(handle))
        return MMSYSERR_INVALHANDLE;
    *reinterpret_cast<std::uint64_t*>(param1) = input_->bytesReceived;
    return MMSYSERR_NOERROR;
}

void StandardService::dataLost() {
    DriverCall call(*this);
    if (!input_ || input_->closing || !input_->started) {
        return;  // input not running: nothing was being recorded
    }
    // The assembler and the owner's queue learn of the gap under one lock, so no later chunk can
    // slip in between.
    input_->assembler->dataLost();
    postToInput(MIM_ERROR, 0);
}

// The caller holds the lock and has checked that input_ is set. The job gets copies of id, proc
// and instance, as it runs after the lock is released and must not touch the slot.
void StandardService::postToInput(UINT code, DWORD_PTR param1) {
    if (input_->proc == nullptr) {
        return;
    }
    const std::uintptr_t id = input_->id;
    const MidiInProc proc = input_->proc;
    const DWORD_PTR instance = input_->instance;
    notify([proc, id, instance, code,
            param1] { proc(handleFor<HMIDIIN>(id), code, instance, param1, 0); },
           id);
}

void StandardService::xrunsReported(std::uint32_t count) {
    DriverCall call(*this);
    if (!input_ || input_->closing || !input_->started || count == 0) {
        return;
    }
    // Posted behind the buffers already handed back and before those of the
    // bytes that follow: a reader learns of it in its place.
    postToInput(MIM_XRUN, static_cast<DWORD_PTR>(count));
}

// Needs the lock and an open input, like postToInput. Each buffer gets its own notification, in
// the order given; a damaged one also carries its header, so the owner gets the memory back either
// way.
void StandardService::postLongData(const std::vector<SysExAssembler::HandedBack>& buffers) {
    if (input_->proc == nullptr) {
        return;
    }
    const std::uintptr_t id = input_->id;
    const MidiInProc proc = input_->proc;
    const DWORD_PTR instance = input_->instance;
    for (const auto& [header, damaged] : buffers) {
        const UINT code = damaged ? MIM_LONGERROR : MIM_LONGDATA;
        // Captured by an initialiser: clang 14 (the fuzz build's compiler)
        // cannot capture a structured binding.
        notify(
            [proc, id, instance, header = header, code] {
                proc(handleFor<HMIDIIN>(id), code, instance, reinterpret_cast<DWORD_PTR>(header),
                     0);
            },
            id);
    }
}

// ---- output ------------------------------------------------------------------

MMRESULT StandardService::outOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback,
                                  DWORD_PTR instance, DWORD flags) {
    Output output;
    output.instance = instance;
    // MIDI_MAPPER, the system's default output, is taken as well as device 0, since both mean the
    // one port the driver opens.
    return openDevice(output_, std::move(output), handle, deviceId == 0 || deviceId == MIDI_MAPPER,
                      callback, flags, MOM_OPEN, [this] { return driver_->openOutput(); });
}

MMRESULT StandardService::outPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return prepareHeader(Direction::Out, reinterpret_cast<std::uintptr_t>(handle), header,
                         headerSize);
}

MMRESULT StandardService::outUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    return unprepareHeader(Direction::Out, reinterpret_cast<std::uintptr_t>(handle), header,
                           headerSize);
}

MMRESULT StandardService::outLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) {
    std::uintptr_t id = 0;
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(mutex_);
        if (!isOutput(handle))
            return MMSYSERR_INVALHANDLE;
        if (const MMRESULT r = handOverFault(header, headerSize); r != MMSYSERR_NOERROR)
            return r;
        // A header sent before arrives as prepared and done and becomes prepared and in queue.
        // That mark makes handOverFault refuse a second send, and unprepareHeader refuse too,
        // until it comes back.
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        // Listed before send() is called, since `sent` may run at once on a driver's thread and
        // must find the header here.
        output_->inFlight.push_back(header);
        id = output_->id;
        // The driver gets its own copy, so that it never reads the owner's
        // memory from its threads.
        const auto* data = reinterpret_cast<const std::uint8_t*>(header->lpData);
        bytes.assign(data, data + header->dwBufferLength);
    }
    // Sent without the lock, which messageSent takes. The id goes along so that a late completion
    // can be told from one of a newer open.
    driver_->send(std::move(bytes), [this, id, header] { messageSent(id, header); });
    return MMSYSERR_NOERROR;
}

void StandardService::messageSent(std::uintptr_t outputId, LPMIDIHDR header) {
    DriverCall call(*this);
    // A completion belonging to an earlier handle must not touch the headers of the output open
    // now.
    if (!output_ || output_->closing || output_->id != outputId) {
        return;
    }
    auto& inFlight = output_->inFlight;
    const auto it = std::find(inFlight.begin(), inFlight.end(), header);
    if (it == inFlight.end()) {
        return;
    }
    // Taken off the list before it is handed back, so outClose cannot return the same header
    // again.
    inFlight.erase(it);
    postDone(header);
}

void StandardService::postDone(LPMIDIHDR header) {
    // The flags change before the callback is queued, so the owner may unprepare or resend the
    // header from inside it. Without a callback, MHDR_DONE is the only sign that the message is
    // finished.
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    if (output_->proc == nullptr) {
        return;
    }
    const std::uintptr_t id = output_->id;
    const MidiOutProc proc = output_->proc;
    const DWORD_PTR instance = output_->instance;
    notify(
        [proc, id, instance, header] {
            proc(handleFor<HMIDIOUT>(id), MOM_DONE, instance, reinterpret_cast<DWORD_PTR>(header),
                 0);
        },
        id);
}

MMRESULT StandardService::outClose(HMIDIOUT handle) {
    std::uintptr_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!isOutput(handle))
            return MMSYSERR_INVALHANDLE;
        id = output_->id;
    }
    // Not under mutex_, which a `sent` still running needs in messageSent.
    driver_->closeOutput();  // no `sent` after this; unsent messages are dropped
    {
        std::lock_guard lock(mutex_);
        if (!isOutput(handle))
            return MMSYSERR_INVALHANDLE;  // closed meanwhile
        // Messages still in flight come back before the close completes, so
        // that every lent header returns to its owner exactly once.
        for (LPMIDIHDR header : output_->inFlight) {
            // With three messages sent and one already done, the owner gets two more MOM_DONE
            // here, then MOM_CLOSE.
            postDone(header);
        }
        output_->inFlight.clear();
        if (output_->proc != nullptr) {
            const MidiOutProc proc = output_->proc;
            const DWORD_PTR instance = output_->instance;
            notify(
                [proc, id, instance] { proc(handleFor<HMIDIOUT>(id), MOM_CLOSE, instance, 0, 0); },
                id);
        }
        output_->closing = true;
    }
    // As on input, the slot is kept until the callbacks have run, so they can still unprepare
    // their headers.
    notifications_.waitDone(id);
    std::lock_guard lock(mutex_);
    output_.reset();
    return MMSYSERR_NOERROR;
}

}  // namespace kelvara::midi
