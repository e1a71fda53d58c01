// A MIDI service that does exactly what a test tells it, and writes down
// everything the ports ask of it.
//
//   auto service = std::make_shared<ScriptedService>();
//   kelvara::midi::installService(service);
//   service->refuse("midiInAddBuffer", MMSYSERR_NOMEM, ScriptedService::Times::Once);
//   service->handBack({0xF0, 0x42, 0xF7});          // oldest held buffer
//
// It behaves like a careful driver: handles are checked, a header must be
// prepared before it is added or sent and cannot be unprepared while the
// service holds it, a device with buffers or messages still held refuses its
// close (MIDIERR_STILLPLAYING). Notifications come from a thread of its own;
// a test-side call that causes one returns after the callback has returned.
// midiInReset hands back every held buffer through MIM_LONGDATA
// (dwBytesRecorded 0) before it returns; nothing is delivered to a closed
// device. midiOutLongMsg returns at once and MOM_DONE follows from the
// notification thread, right away or when the test releases it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/worker_thread.h"
#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {

class ScriptedService final : public MidiService {
  public:
    // One call into the service, as it was made.
    struct Call {
        std::string name;            // "midiInOpen", "midiOutLongMsg", ...
        DWORD_PTR handle = 0;        // the device handle (opens: the one handed out)
        LPMIDIHDR header = nullptr;  // header calls
        UINT deviceId = 0;           // opens
        DWORD_PTR instance = 0;      // opens
        DWORD flags = 0;             // opens: the callback kind
        MMRESULT result = MMSYSERR_NOERROR;
        bool fromNotificationThread = false;  // made from within a callback
    };

    enum class Times { Once, Always };

    ScriptedService();
    ~ScriptedService() override;

    // --- script -----------------------------------------------------------

    // Makes the named call fail with `result` without any effect; the first
    // `skip` calls of that name still succeed. Unknown names throw
    // std::invalid_argument.
    void refuse(std::string_view call, MMRESULT result = MMSYSERR_ERROR,
                Times times = Times::Always, unsigned skip = 0);
    void allow(std::string_view call);

    // Hands a held input buffer back (the oldest, or `header`) with `bytes`
    // written at its start and dwBytesRecorded set, through notification
    // `code` (param1: the header). False when no such buffer is held; throws
    // std::invalid_argument when the bytes do not fit.
    bool handBack(const std::vector<std::uint8_t>& bytes, UINT code = MIM_LONGDATA);
    bool handBack(LPMIDIHDR header, const std::vector<std::uint8_t>& bytes,
                  UINT code = MIM_LONGDATA);

    // Posts notification `code` with these parameters to the open input
    // device, as a driver reports what it saw (MIM_ERROR: bytes were lost).
    // No buffer changes hands. False when no input device is open.
    bool notifyInput(UINT code, DWORD_PTR param1 = 0, DWORD_PTR param2 = 0);

    // Called with the bytes of every long message once it has gone out (its
    // MOM_DONE delivered), on the notification thread: a test's stand-in
    // for a device that answers. Null removes it.
    void onSent(std::function<void(const std::vector<std::uint8_t>&)> hook);

    // While held, MOM_DONE waits for releaseDone(); releaseDone() delivers the
    // oldest `count` held notifications (all by default) and returns after
    // their callbacks. Lifting the hold does not release what is held.
    void holdDone(bool hold);
    void releaseDone(std::size_t count = SIZE_MAX);

    // Returns when every notification posted so far has been delivered (a
    // settle hook for a virtual clock).
    void waitIdle();

    // --- what happened ----------------------------------------------------

    std::vector<Call> calls() const;
    std::vector<std::string> callNames() const;  // names only, in order
    void clearCalls();

    std::size_t heldBuffers() const;             // input buffers the service holds
    std::vector<LPMIDIHDR> heldHeaders() const;  // oldest first
    std::size_t preparedHeaders() const;         // prepared, not yet unprepared (in and out)
    std::size_t messagesInFlight() const;        // accepted long messages before MOM_DONE
    std::size_t doneHeld() const;                // MOM_DONE notifications held back
    std::size_t openDevices() const;             // input and output
    // The bytes of every long message that has gone out (its MOM_DONE
    // delivered), in order, as they stood at that moment.
    std::vector<std::vector<std::uint8_t>> sentMessages() const;

    // --- MidiService ------------------------------------------------------

    MMRESULT inOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags) override;
    MMRESULT inPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inStart(HMIDIIN handle) override;
    MMRESULT inStop(HMIDIIN handle) override;
    MMRESULT inReset(HMIDIIN handle) override;
    MMRESULT inClose(HMIDIIN handle) override;

    MMRESULT outOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) override;
    MMRESULT outPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outClose(HMIDIOUT handle) override;

  private:
    struct Device {
        bool input = true;
        DWORD_PTR callback = 0;
        DWORD_PTR instance = 0;
    };
    struct Held {  // an input buffer and the device it was added to
        DWORD_PTR device = 0;
        LPMIDIHDR header = nullptr;
    };
    struct Refusal {
        MMRESULT result = MMSYSERR_ERROR;
        Times times = Times::Always;
        unsigned skip = 0;
    };

    // With mutex_ held: the result a refusal prescribes for this call, or
    // MMSYSERR_NOERROR; counts the refusal down.
    MMRESULT refusalFor(std::string_view name);
    // With mutex_ held: writes the call down with its result and returns it.
    MMRESULT record(Call call, MMRESULT result);
    Call callOf(std::string_view name, DWORD_PTR handle, LPMIDIHDR header = nullptr) const;
    bool isOpen(DWORD_PTR handle, bool input) const;

    MMRESULT open(std::string_view name, bool input, DWORD_PTR* handle, UINT deviceId,
                  DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT prepare(std::string_view name, bool input, DWORD_PTR handle, LPMIDIHDR header,
                     UINT headerSize);
    MMRESULT unprepare(std::string_view name, bool input, DWORD_PTR handle, LPMIDIHDR header,
                       UINT headerSize);
    MMRESULT close(std::string_view name, bool input, DWORD_PTR handle);
    MMRESULT headerCallRefusal(const Call& call, bool input, LPMIDIHDR header, UINT headerSize);
    MMRESULT handOverRefusal(const Call& call, bool input, LPMIDIHDR header, UINT headerSize);
    // MOM_DONE for one long message, run on the notification thread.
    void deliverDone(LPMIDIHDR header);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::map<std::string, Refusal, std::less<>> refusals_;
    std::map<DWORD_PTR, Device> devices_;
    DWORD_PTR lastHandle_ = 0x1000;
    std::set<LPMIDIHDR> prepared_;
    std::deque<Held> heldBuffers_;
    std::map<LPMIDIHDR, DWORD_PTR> inFlight_;  // header -> output device
    std::deque<LPMIDIHDR> doneHeld_;
    bool holdDone_ = false;
    std::vector<std::vector<std::uint8_t>> sent_;
    std::function<void(const std::vector<std::uint8_t>&)> onSent_;

    platform::WorkerThread notifier_;  // last: it ends before the state it reads
};

}  // namespace kelvara::midi
