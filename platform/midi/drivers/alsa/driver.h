// The MIDI driver on ALSA's sequencer, on libasound directly. Each direction
// is a client of its own, "kelvara" with the port "in" (or "out"), opened
// and closed with it and subscribed to the device's port that the choice
// takes (platform/midi/endpoints/port_choice.h), and to the system's
// announce port.
//
// Input: a thread of the driver's polls the sequencer (and a wake-up, to
// close) and hands each event's bytes to the sink as it is read: a System
// Exclusive event's own bytes, any other MIDI event decoded. Only the
// device's port's events count: another client subscribed to our port (or
// writing to it) is not heard, so its messages never mix into an answer.
// Nothing is kept here, so memory stays bounded whatever the device sends
// (the service's assembler bounds what it keeps of an unfinished message).
// When the kernel's input pool for the client overflowed, it dropped what
// it held and says so on the next read (-ENOSPC): the sink hears of a loss
// there.
//
// Output: a sending thread writes each message as the sequencer's events
// (System Exclusive in pieces), keeping at most a little ahead of the
// cable's pace, so that an interface's own buffer cannot overflow; `sent`
// runs once the last piece is with the sequencer.
//
// Either direction reports once, while open, that its device's port went:
// the port or its client ended, or the subscription was removed.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/drivers/alsa/announce.h"
#include "platform/midi/drivers/alsa/input_pool.h"
#include "platform/midi/drivers/alsa/wake_fd.h"
#include "platform/midi/drivers/common/sending_thread.h"
#include "platform/midi/service/midi_driver.h"

namespace kelvara::midi {

namespace alsa {
class SeqClient;
}

class AlsaDriver final : public MidiDriver {
  public:
    // The input pool the input client asks the kernel for: the most it
    // keeps (input_pool.h).
    static constexpr int kInputPool = alsa::kMostInputPool;

    // inputName / outputName: a part of the device's port name (any case);
    // empty takes the choice's default. inputPool: the cells to ask for, at
    // most kInputPool; 0 for KELVARA_ALSA_INPUT_POOL's, or kInputPool where
    // it is not set. A value of it that is refused refuses the input's open,
    // with why.
    AlsaDriver(std::string inputName, std::string outputName, int inputPool = 0);
    ~AlsaDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;
    // The reading and the sending thread call the sink and `sent` holding
    // no lock of the driver's.
    bool carriesNotifications() const override { return true; }

  private:
    struct Direction {
        std::unique_ptr<alsa::SeqClient> client;
        int port = -1;
        alsa::WatchedLink link;
        std::string device;  // the device's port's name
    };

    MMRESULT refuseOpen(bool input, const std::string& reason);
    // The client, its port, the subscriptions; false with why in `reason`.
    bool openDirection(bool input, Direction& direction, std::string& reason);
    // Once for each open: what the announcement says of the direction's link.
    void reportIfGone(bool input, const Direction& direction, const snd_seq_event_t& event,
                      bool& told);

    void readLoop(MidiInputSink* sink);
    void sendLoop();
    // Writes one message, paced; false if the sequencer refused a piece.
    bool write(const std::vector<std::uint8_t>& bytes, bool& goneTold);
    // Reads the announcements waiting for the output client.
    void readOutputAnnouncements(bool& goneTold);
    // Waits until the wake-up, the client's input or `timeoutMs` (-1: none).
    void waitOutput(int timeoutMs);

    const std::string inputName_;
    const std::string outputName_;
    const alsa::InputPoolChoice inputPool_;

    // Messages that did not go out; the reading thread tells the sink.
    std::atomic<std::uint64_t> sendFailures_{0};

    std::mutex inputMutex_;  // opens and closes of the input
    Direction input_;
    alsa::WakeFd inputWake_;
    std::atomic<bool> stopRead_{false};
    std::thread reader_;

    std::mutex outputMutex_;  // opens and closes of the output
    Direction output_;
    alsa::WakeFd outputWake_;
    std::mutex sendMutex_;
    std::deque<OutgoingMessage> sendQueue_;
    SendingThread sender_;
};

}  // namespace kelvara::midi
