// The driver over RtMidi, for ALSA (JACK has a driver of its own). Received
// messages come through RtMidi's callback, on its input thread, which only
// copies them into a lock-free ring; a thread of the driver's hands them on.
// Messages go out from a sending thread.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/spsc_message_ring.h"
#include "platform/midi/service/midi_driver.h"

class RtMidiIn;
class RtMidiOut;

namespace kelvara::midi {

class RtMidiDriver final : public MidiDriver {
  public:
    // inputName / outputName: a part of the wanted port's name; empty takes
    // the first port.
    RtMidiDriver(std::string inputName, std::string outputName);
    ~RtMidiDriver() override;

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

    static void onMessage(double timeStamp, std::vector<unsigned char>* message, void* self);
    void drainLoop(MidiInputSink* sink);
    void sendLoop();

    const std::string inputName_;
    const std::string outputName_;

    // Input. The ring is written by RtMidi's callback alone and read by the
    // drain thread alone.
    std::unique_ptr<SpscMessageRing> ring_;
    std::unique_ptr<RtMidiIn> in_;
    sem_t wake_;  // posted by the callback: sem_post never blocks
    std::atomic<bool> stopDrain_{false};
    std::thread drain_;

    // Output.
    std::unique_ptr<RtMidiOut> out_;
    std::mutex sendMutex_;
    std::condition_variable sendWake_;
    std::deque<Outgoing> sendQueue_;
    bool stopSend_ = false;
    std::thread sender_;
};

// Whether this build of RtMidi has ALSA.
bool rtMidiHasAlsa();

}  // namespace kelvara::midi
