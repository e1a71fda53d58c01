// The driver over RtMidi, for ALSA (JACK has a driver of its own). Received
// messages come through RtMidi's callback, on its input thread, which only
// copies them into a lock-free ring; a thread of the driver's hands them on.
// Messages go out from a sending thread.
//
// The ports are those the choice takes (platform/midi/endpoints/port_choice.h) among
// ALSA's, by the names wanted. RtMidi's own messages are kept off the
// terminal (library_noise); the ones that mean lost input (an overrun of
// the sequencer's queue), and a failed send, are reported to the sink as a
// loss. RtMidi hands over a System Exclusive message only once it is whole,
// so a loss marks the next message as the one it hit.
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
#include "platform/midi/endpoints/port_types.h"
#include "platform/midi/service/midi_driver.h"

class RtMidiIn;
class RtMidiOut;

namespace kelvara::midi {

namespace noise {
class CerrListener;
}

class RtMidiDriver final : public MidiDriver {
  public:
    // inputName / outputName: a part of the wanted port's name; empty takes
    // the choice's default.
    RtMidiDriver(std::string inputName, std::string outputName);
    ~RtMidiDriver() override;

    MMRESULT openInput(MidiInputSink& sink) override;
    void closeInput() override;
    MMRESULT openOutput() override;
    void send(std::vector<std::uint8_t> message, std::function<void()> sent) override;
    void closeOutput() override;

    // For RtMidi's callbacks (its threads, or the opening one).
    void libraryError(const std::string& text, bool output);
    void lossNoticed();

  private:
    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::function<void()> sent;
    };

    // An ALSA client of RtMidi's for the input (or the output), and the
    // port among its ports that the choice takes; null after refusing.
    template <typename Port, typename Other>
    std::unique_ptr<Port> chosenPort(bool input, std::string& name, unsigned& index);
    // Opens that port; false after refusing with RtMidi's reason.
    template <typename Port>
    bool openChosen(Port& port, unsigned index, const std::string& name, bool input);

    static void onMessage(double timeStamp, std::vector<unsigned char>* message, void* self);
    void drainLoop(MidiInputSink* sink);
    void sendLoop();
    std::string takeLastError();

    const std::string inputName_;
    const std::string outputName_;

    std::mutex errorMutex_;
    std::string lastError_;  // RtMidi's last error, for the reason of a refused open

    // Losses noticed on any thread; the input thread marks the next message
    // with them, the drain thread reports them.
    std::atomic<std::uint64_t> lossesNoticed_{0};
    std::uint64_t lossesMarked_ = 0;    // RtMidi's input thread's
    std::uint64_t lossesReported_ = 0;  // the drain thread's

    // Input. The ring is written by RtMidi's callback alone and read by the
    // drain thread alone.
    std::unique_ptr<SpscMessageRing> ring_;
    std::unique_ptr<noise::CerrListener> lossListener_;
    std::unique_ptr<RtMidiIn> in_;
    sem_t wake_;  // posted by the callback: sem_post never blocks
    std::atomic<bool> stopDrain_{false};
    std::thread drain_;

    // Output.
    std::unique_ptr<RtMidiOut> out_;
    std::atomic<bool> sending_{false};
    std::mutex sendMutex_;
    std::condition_variable sendWake_;
    std::deque<Outgoing> sendQueue_;
    bool stopSend_ = false;
    std::thread sender_;
};

// Whether this build of RtMidi has ALSA.
bool rtMidiHasAlsa();

}  // namespace kelvara::midi
