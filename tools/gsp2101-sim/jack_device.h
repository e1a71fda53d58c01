// The simulated device as a JACK client: one MIDI input port and one output
// port ("gsp2101-in", "gsp2101-out"). JACK's real-time thread only moves
// bytes through lock-free rings; the device model and the cable run on the
// thread that calls run().
//
// Both directions cross at cable speed: a request is heard once its last
// byte has crossed, counted from the cycle it came in; an answer's bytes
// leave in the first cycle that begins after they have crossed. run() takes
// them off the cable a little ahead, each chunk marked with when it will
// have crossed, and the real-time thread holds a chunk back until then.
#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "device/gsp2101/simulated/device_model.h"
#include "platform/concurrency/spsc_message_ring.h"
#include "platform/midi/drivers/sim/cable.h"
#include "tools/gsp2101-sim/answer_hold.h"
#include "tools/gsp2101-sim/device_input.h"

namespace kelvara::sim {

class JackDevice {
  public:
    JackDevice(SimOptions options, std::string logPath, std::vector<HoldPoint> holds);
    ~JackDevice();

    JackDevice(const JackDevice&) = delete;
    JackDevice& operator=(const JackDevice&) = delete;

    // Opens the client and its ports and activates it; false with a reason on stderr.
    bool open(const std::string& clientName);
    // Runs the device until `stop` is set, the server goes away, or (when
    // parent is not 0) the process `parent` has ended. `release` set lets a
    // held answer go on (and is cleared).
    void run(const std::atomic<bool>& stop, std::atomic<bool>& release, pid_t parent);

    std::uint64_t bytesReceived() const { return model_.bytesReceived(); }
    std::uint64_t bytesSent() const { return sent_.load(); }

  private:
    static int process(jack_nframes_t frames, void* self);
    // Microseconds since the device was made; both threads use it.
    std::uint64_t nowUs() const;
    static void serverGone(void* self);
    int processCycle(jack_nframes_t frames);

    DeviceModel model_;
    Cable cable_;
    AnswerHold hold_;
    bool instant_;
    std::ofstream log_;
    DeviceInput input_;

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    // Each entry: the cycle's time (8 bytes, nowUs()), then the event's bytes.
    midi::SpscMessageRing received_{std::size_t{1} << 20};  // real-time thread -> run()
    std::vector<std::uint8_t> stampedEvent_;                // reserved: no allocation in process()
    // Each entry: when the chunk will have crossed (8 bytes), then its bytes.
    midi::SpscMessageRing outgoing_{std::size_t{1} << 20};  // run() -> real-time thread
    std::vector<std::uint8_t> cycleChunk_;                  // reserved: no allocation in process()
    bool chunkHeld_ = false;                                // cycleChunk_ waits for the next cycle
    bool restNextCycle_ = false;
    std::atomic<std::uint64_t> sent_{0};
    // sent_ as a cycle began: bytes whose port buffer is gone (the hold's "left").
    std::atomic<std::uint64_t> passed_{0};
    std::atomic<std::uint64_t> lostEvents_{0};
    std::atomic<bool> serverGone_{false};
};

}  // namespace kelvara::sim
