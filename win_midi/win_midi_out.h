// The sending end for MIDI: opens the MIDI mapper and sends any byte string as
// one long message. Each send copies the bytes into a transmit block of its
// own and returns without waiting; the service's done notification (midiOutCB,
// from the service's thread) releases the block.
//
// The done notification addresses the port object, so the port counts the
// messages in flight: deinitMIDIOut and the destructor wait for their done
// notifications (at most 2 s) before the device is closed and the object goes.
// A sender that must know a message has gone out before the next (restoring
// programs to the device) waits for the same count to reach zero.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/midi/winmm/mmsystem.h"
#include "win_midi/midi_status.h"

class WinMIDIOut {
  public:
    // openNow nonzero: initMIDIOut() at once, its result dropped; call
    // initMIDIOut() again to learn whether the device is open.
    explicit WinMIDIOut(int openNow = 1);
    // deinitMIDIOut(), result dropped; then waits (at most 2 s) for messages
    // still in flight.
    ~WinMIDIOut();

    WinMIDIOut(const WinMIDIOut&) = delete;
    WinMIDIOut& operator=(const WinMIDIOut&) = delete;

    // MIDI_OK when already open or opened now; MIDI_ERROR when refused.
    MIDIStatus initMIDIOut();
    // MIDI_ERROR when not open. Otherwise waits (at most 2 s) for the messages
    // in flight, closes, and returns MIDI_OK, or MIDI_ERROR when the service
    // refused the close; the port is Closed either way.
    MIDIStatus deinitMIDIOut();

    // MIDI_OK when the service accepted the message (at most 65,535 bytes);
    // the caller's bytes are copied, so the caller may reuse them at once.
    // MIDI_ERROR with nothing left allocated otherwise. Does not test isOpen:
    // the service refuses a handle that is not open.
    MIDIStatus sendRaw(const unsigned char* bytes, std::uint16_t length);

    // Called on the sender's thread at the end of every sendRaw, once the
    // message is the service's (or was refused and released): for a sender
    // with work of its own to finish while a message is on its way (the
    // retrieval run settles the previous program's file while its request
    // travels). It may throw; the message is then on its way as without it.
    // Null removes it.
    void whenSent(std::function<void()> hook) { whenSent_ = std::move(hook); }

    // Waits until every message handed to the service has gone out (its done
    // notification has returned), at most timeoutMs: MIDI_OK when none is
    // left in flight, MIDI_ERROR when time ran out. The wait only reads the
    // count the done notification lowers: a block stays the service's until
    // that notification hands it to deallocXmitBlock, so one still out after
    // the time-out is released by its own notification later (and a close
    // waits for it as for any other).
    MIDIStatus waitForSent(std::uint32_t timeoutMs);

    // Unprepares and releases a transmit block the service handed back.
    void deallocXmitBlock(midihdr_tag* header);

    // What the service said went (MOM_DISCONNECTED: the device's port, the
    // connection to it, the MIDI server), once it said so since the port
    // was opened. Safe from any thread.
    std::optional<std::string> disconnection() const;

  private:
    static void midiOutCB(HMIDIOUT handle, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                          DWORD_PTR param2);

    void messageSettled();
    MIDIStatus sent(MIDIStatus status);
    // True when no message is left in flight within ms.
    bool waitForMessagesInFlight(std::uint32_t ms);

    HMIDIOUT hMIDIOut;
    int isOpen;
    std::function<void()> whenSent_;

    // Messages handed to the service whose done notification has not yet
    // returned; changed under inFlightLock so that a waiter cannot miss the
    // last one.
    std::atomic<unsigned> messagesInFlight{0};
    std::mutex inFlightLock;
    std::condition_variable allMessagesDone;

    mutable std::mutex disconnectionLock;
    std::optional<std::string> disconnection_;
    mutable std::atomic<bool> disconnectionLogged_{false};
};
