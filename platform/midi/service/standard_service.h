// The service behind the calls of mmsystem.h for every real or simulated
// driver: it keeps the headers' flags and the rules of the calls, assembles
// received System Exclusive messages into the lent buffers, and delivers
// every notification from a thread other than the caller's: its own, or
// the driver's thread whose call gave rise to it where the driver carries
// notifications (midi_driver.h). Either way one at a time, in the order
// they were posted, never from a real-time thread.
//
// When the driver reports lost bytes, the input gets MIM_ERROR (dwParam1 0)
// at that point, and a buffer of the message that was being received then
// comes back through MIM_LONGERROR in place of MIM_LONGDATA.
//
// One input device (device 0) and one output device (device 0 or the
// mapper) can be open at a time; each names the driver's one port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/worker_thread.h"
#include "platform/midi/service/midi_driver.h"
#include "platform/midi/service/sysex_assembler.h"
#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {

class StandardService final : public MidiService, private MidiInputSink {
  public:
    explicit StandardService(std::unique_ptr<MidiDriver> driver,
                             std::size_t backlogLimit = SysExAssembler::kDefaultBacklogLimit);
    ~StandardService() override;  // closes what is still open

    MMRESULT inOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags) override;
    MMRESULT inPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT inStart(HMIDIIN handle) override;
    MMRESULT inStop(HMIDIIN handle) override;
    MMRESULT inReset(HMIDIIN handle) override;
    MMRESULT inClose(HMIDIIN handle) override;
    // MIDM_BYTESRECEIVED.
    MMRESULT inMessage(HMIDIIN handle, UINT message, DWORD_PTR param1, DWORD_PTR param2) override;

    MMRESULT outOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) override;
    MMRESULT outPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT headerSize) override;
    MMRESULT outClose(HMIDIOUT handle) override;

    // Blocks until every notification that can be delivered now has been
    // (a virtual clock's settle hook). Returns at once on the notification
    // thread.
    void waitIdle();

    // Whole System Exclusive messages dropped because the backlog was full,
    // since the input device was last opened.
    std::size_t droppedMessages() const;

    MidiDriver& driver() { return *driver_; }

  private:
    struct Input {
        std::uintptr_t id = 0;
        MidiInProc proc = nullptr;
        DWORD_PTR instance = 0;
        bool started = false;
        bool closing = false;             // handing back its last buffers; prepare/unprepare only
        std::uint64_t bytesReceived = 0;  // while started
        bool disconnected = false;        // told to its owner
        std::unique_ptr<SysExAssembler> assembler;
    };
    struct Output {
        std::uintptr_t id = 0;
        MidiOutProc proc = nullptr;
        DWORD_PTR instance = 0;
        std::vector<LPMIDIHDR> inFlight;  // accepted and not yet handed back, oldest first
        bool closing = false;
        bool disconnected = false;  // told to its owner
    };

    void receive(std::span<const std::uint8_t> bytes) override;
    void dataLost() override;
    void xrunsReported(std::uint32_t count) override;
    // Posts notification `code` to the open input's callback; under mutex_.
    void postToInput(UINT code, DWORD_PTR param1);
    void messageSent(std::uintptr_t outputId, LPMIDIHDR header);
    // The driver's word that a direction can no longer reach the device:
    // MIM_DISCONNECTED or MOM_DISCONNECTED, once for each open.
    void disconnected(bool input, const std::string& what);

    enum class Direction { In, Out };

    // The opens of either direction: the call's checks, the device's state
    // made under the lock, the driver opened outside it, and MIM_OPEN or
    // MOM_OPEN once it is open; a refused open leaves the device free.
    template <typename Handle, typename Device, typename OpenDriver>
    MMRESULT openDevice(std::optional<Device>& slot, Device device, Handle* handle,
                        bool deviceIdValid, DWORD_PTR callback, DWORD flags, UINT openedMessage,
                        OpenDriver openDriver);

    // Open and not closing. The known* forms also accept a device that is
    // closing, whose owner unprepares the headers it is handed back.
    bool isInput(HMIDIIN handle) const;
    bool isOutput(HMIDIOUT handle) const;
    bool knownInput(HMIDIIN handle) const;
    bool knownOutput(HMIDIOUT handle) const;
    bool known(Direction direction, std::uintptr_t handle) const;
    // The header calls, which follow the same rules in both directions.
    MMRESULT prepareHeader(Direction direction, std::uintptr_t handle, LPMIDIHDR header,
                           UINT headerSize);
    MMRESULT unprepareHeader(Direction direction, std::uintptr_t handle, LPMIDIHDR header,
                             UINT headerSize);
    // Posts MIM_LONGDATA, or MIM_LONGERROR for a damaged one, for each
    // buffer; called with mutex_ held.
    void postLongData(const std::vector<SysExAssembler::HandedBack>& buffers);
    void postDone(LPMIDIHDR header);
    std::uintptr_t nextId();

    // Queues a notification for device `id`; under mutex_. Within a call
    // of a driver that carries notifications (DriverCall) it is run on the
    // driver's thread once the call has let go of the lock; otherwise the
    // notification thread is woken for it.
    void notify(std::function<void()> job, std::uintptr_t id);
    // Marks the locked part of a call from the driver; delivers what it
    // queued once the lock is gone.
    class DriverCall;

    std::unique_ptr<MidiDriver> driver_;
    std::size_t backlogLimit_;
    mutable std::mutex mutex_;
    std::optional<Input> input_;
    std::optional<Output> output_;
    std::size_t droppedBeforeClose_ = 0;
    const bool driverCarries_;              // driver_->carriesNotifications()
    bool inDriverCall_ = false;             // under mutex_
    platform::WorkerThread notifications_;  // last: ends first, delivering what is queued
};

}  // namespace kelvara::midi
