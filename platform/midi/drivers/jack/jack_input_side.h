// The JACK driver's input client as its JACK threads see it, and the
// lock-free way out of it. The process callback copies each event of the
// input port into a bounded ring; it neither allocates, locks nor does I/O.
// It also watches for signs that data was lost (cycles this client missed,
// cycles the output client missed, a full ring, events JACK could not
// deliver) and puts a loss mark into the ring where it noticed, so that the
// reading side learns of a loss in its place among the bytes. JACK's xrun
// callback (some client of the server ran late) is no such sign by itself:
// the reading side asks for the xruns before it hands on each entry, and
// reports them as a doubt.
//
// Made for one open of the input and gone after its client closed: nothing
// of an earlier open can reach a later one.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/concurrency/spsc_message_ring.h"
#include "platform/midi/drivers/jack/cycle_watch.h"
#include "platform/midi/drivers/jack/device_watch.h"
#include "platform/midi/drivers/jack/loss_counters.h"
#include "platform/midi/drivers/jack/wake_up.h"
#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::midi::jack {

class JackInputSide {
  public:
    // Bytes the ring holds: a second of a 30 KB/s flood stays well in.
    static constexpr std::size_t kRingBytes = std::size_t{1} << 20;
    // The largest event kept; JACK2's largest is 32,720 bytes.
    static constexpr std::size_t kLargestEvent = std::size_t{64} << 10;
    // The reading thread is woken for the bytes of an unfinished message
    // once they have waited kWakeAfterFrames frames (85 ms at 48 kHz, 93 ms
    // at 44.1 kHz, whatever the period: the reading side counts the bytes
    // that came, and a wait for a quarter of a second without any must not
    // see a gap that is only ours), or once the ring is fuller than
    // 1/kWakeFill.
    static constexpr jack_nframes_t kWakeAfterFrames = 4096;
    // The promise the reading side's quiet waits rest on (mmsystem.h), at
    // 44.1 kHz and above.
    static_assert(std::uint64_t{kWakeAfterFrames} * 1000 <=
                      std::uint64_t{MIDI_LONGEST_HOLD_MS} * 44100,
                  "bytes of an unfinished message would wait longer than the MIDI layer promises");
    static constexpr std::size_t kWakeFill = 8;
    // On a server that waits for a late client, the most cycles a jump of
    // our frame time may count and still be a stretched cycle (a client
    // late by a period or two, as a busy desktop's are): more is a gap the
    // server went on through, and a loss.
    static constexpr std::uint64_t kLongestStretch = 2;

    // `wake` is posted from JACK's threads; it outlives the side.
    JackInputSide(LossCounters& counters, WakeUp& wake);

    JackInputSide(const JackInputSide&) = delete;
    JackInputSide& operator=(const JackInputSide&) = delete;

    // Sets the callbacks on `client` for its port `in`; before it is activated.
    void attach(jack_client_t* client, jack_port_t* in);

    // ---- the reading thread (one at a time) -----------------------------------
    enum class Kind { None, Bytes, Loss };
    struct Item {
        Kind kind = Kind::None;
        std::span<const std::uint8_t> bytes;  // valid until the next pop
    };
    // The oldest entry, or Kind::None when the ring is empty.
    Item pop();
    // JACK's xruns since the last call (since attach() at first), and the
    // cycles a server that waits for late clients stretched. Asked
    // before the entries popped after it are handed on, so that an xrun
    // JACK told of before the bytes that followed it is reported first.
    std::uint64_t xrunsSinceLastAsked();
    // Posted when a message ended or a loss was marked, every few cycles
    // while bytes of an unfinished message wait, and when the server went away.
    WakeUp& wake() { return wake_; }
    bool serverGone() const { return serverGone_.load(std::memory_order_acquire); }
    // The device's port and the connection to it, watched once connected.
    DeviceWatch& deviceWatch() { return deviceWatch_; }

  private:
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);
    static void shutdown(jack_status_t, const char*, void* self);

    // True when the reading thread has something to act on: a loss mark,
    // or an event that ends or holds a message.
    bool runCycle(jack_nframes_t frames);
    void noteLosses(jack_nframes_t frames, void* buffer);
    bool pushLossMark();

    LossCounters& counters_;
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<bool> serverGone_{false};
    DeviceWatch deviceWatch_;

    platform::SpscMessageRing ring_{kRingBytes};
    WakeUp& wake_;
    std::vector<std::uint8_t> readEntry_;  // the reading thread's

    // The process callback's own state; reserved up front, never grown there.
    std::vector<std::uint8_t> stagedEvent_;
    CycleWatch cycles_;
    bool lossPending_ = false;
    jack_nframes_t framesWaiting_ = 0;  // frames of cycles with bytes in the ring and no wake-up
    std::uint64_t outputMissesSeen_ = 0;
    std::uint64_t xrunsTold_ = 0;  // the reading thread's
    // The server waits for a late client (PipeWire's JACK): a cycle we
    // were not run for is a stretched cycle, a doubt, not a loss.
    bool serverWaitsForLateClients_ = false;
};

}  // namespace kelvara::midi::jack
