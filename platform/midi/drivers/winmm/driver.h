// The MIDI driver on Windows's WinMM (system_winmm.h keeps the system's own
// declarations away from ours). Each direction opens the device that the
// choice takes (platform/midi/endpoints/port_choice.h) among the devices
// the system lists, by their caps names.
//
// Input: kInputBuffers buffers are given to the device. The system calls
// back on a thread of its own, where no multimedia call may be made, so the
// callback only queues what it was told and wakes a thread of the
// driver's, which hands the bytes to the sink and gives the buffer straight
// back: a message longer than a buffer fills the next ones, and input never
// waits for a buffer. A short message comes as its bytes; an invalid or cut
// message the system reports (MIM_ERROR, MIM_LONGERROR) is a loss.
//
// Output: a sending thread sends each message whole with one long message
// (a message cut into several would not survive every system's driver: one
// adds the F0 and F7 it finds missing to each part), waits for the system
// to say it went out, and keeps at most kLeadBytes ahead of the cable's
// pace, so that an interface's own buffer cannot overflow; `sent` runs
// then.
//
// A device that goes away is a disconnect, reported once while open: the
// system closed it, refused a buffer or a message as from a device that is
// not there, or stopped listing it (looked at every second).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/drivers/winmm/system_winmm.h"
#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

class WinmmDriver final : public MidiDriver {
  public:
    static constexpr std::size_t kInputBuffers = 8;
    static constexpr std::size_t kInputBufferBytes = 16 * 1024;
    // The most the output keeps ahead of the cable, as the ALSA driver does.
    static constexpr std::uint64_t kLeadBytes = 1024;
    // How often each open direction looks whether its device is still listed.
    static constexpr std::chrono::milliseconds kListingCheck{1000};

    // inputName / outputName: a part of the device's name (any case); empty
    // takes the choice's default.
    WinmmDriver(std::string inputName, std::string outputName);
    ~WinmmDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;

  private:
    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::function<void()> sent;
    };

    // The device's index and name for a direction; nullopt with why.
    bool choose(bool input, unsigned& index, std::string& name, std::string& reason) const;
    MMRESULT refuseOpen(bool input, const std::string& reason, MMRESULT result);
    // Once per open: the direction's device went.
    void reportGone(bool input, const std::string& what, bool& told);
    // Whether the direction's device is still among the system's.
    bool stillListed(bool input) const;

    static void onInputNotice(void* self, const winmm::Notification& notification);
    static void onOutputNotice(void* self, const winmm::Notification& notification);
    void inputLoop(MidiInputSink* sink);
    // One notice on the input thread; false once the input can take no more.
    void handleInput(const winmm::Notification& notification, MidiInputSink& sink, bool& goneTold);
    void sendLoop();

    const std::string inputName_;
    const std::string outputName_;

    // Messages that did not go out; the input thread tells the sink.
    std::atomic<std::uint64_t> sendFailures_{0};

    std::mutex inputMutex_;  // opens and closes of the input
    std::unique_ptr<winmm::SystemInput> input_;
    std::string inputDevice_;
    std::thread inputThread_;
    std::mutex noticeMutex_;
    std::condition_variable noticeWake_;
    std::deque<winmm::Notification> notices_;  // from the system's thread
    bool stopInput_ = false;

    std::mutex outputMutex_;  // opens and closes of the output
    std::unique_ptr<winmm::SystemOutput> output_;
    std::string outputDevice_;
    std::thread sender_;
    std::mutex sendMutex_;
    std::condition_variable sendWake_;
    std::deque<Outgoing> sendQueue_;
    bool stopSend_ = false;
    bool longDone_ = false;  // the message in hand went out
    bool outputClosedBySystem_ = false;
};

}  // namespace kelvara::midi
