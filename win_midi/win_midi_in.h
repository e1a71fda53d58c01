// The receiving end for System Exclusive messages: opens MIDI input device 0,
// keeps three receive buffers of 65,536 bytes with the MIDI service, and
// queues every buffer the service hands back as a received block, oldest
// first. A consumer takes blocks with a time-out and gives each back through
// the matching free operation; every block taken is replaced at once by a
// fresh buffer, so that buffers with the service plus queued blocks stay three
// while every addition succeeds.
//
// A buffer the service hands back as damaged (MIM_LONGERROR: the driver
// lost bytes of its message) is never handed out: the port lends it to the
// service again, from the consumer's side, at the next wait. Every report
// of lost input (MIM_ERROR, MIM_LONGERROR) is counted.
//
// The service calls midiInCB from its own thread; the queue and the damaged
// buffers waiting to be lent again are the only state both threads change,
// and the queue lock is held for the list operation alone, never across a
// call into the service.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/midi/winmm/mmsystem.h"
#include "win_midi/midi_status.h"
#include "win_midi/packet_queue.h"

class WinMIDIIn {
  public:
    // openNow nonzero: initMIDIIn() at once, its result dropped; call
    // initMIDIIn() again to learn whether the device is open.
    explicit WinMIDIIn(int openNow = 1);
    // deinitMIDIIn(), result dropped.
    ~WinMIDIIn();

    WinMIDIIn(const WinMIDIIn&) = delete;
    WinMIDIIn& operator=(const WinMIDIIn&) = delete;

    // MIDI_OK when already open or opened now; MIDI_ERROR when the service
    // refused the open. Failed buffer additions and a failed start are not
    // reported: the port then runs with fewer buffers.
    MIDIStatus initMIDIIn();
    // MIDI_ERROR when not open; otherwise stops, resets and closes the device,
    // releases every queued block and returns MIDI_OK whatever the service said.
    MIDIStatus deinitMIDIIn();

    // The oldest queued block, or null when none came within timeoutMs (0:
    // null at once). The caller owns it until freeHeaderPacket(); the message
    // is lpData[0 .. dwBytesRecorded).
    midihdr_tag* getHeaderPacket(std::uint32_t timeoutMs);
    void freeHeaderPacket(midihdr_tag* header);

    // The same wait; hands out the oldest block's data buffer alone (its
    // length is not passed on). The caller owns it until freeSysExPacket().
    char* getSysExPacket(std::uint32_t timeoutMs);
    // Null releases nothing.
    void freeSysExPacket(char* data);

    // How many times since the port was opened the service said that input
    // was lost (MIM_ERROR, MIM_LONGERROR). Safe from any thread.
    std::uint32_t lossCount() const { return losses.load(); }
    // How many xruns the service reported since the port was opened
    // (MIM_XRUN): some client of the MIDI server ran late, which may or may
    // not have cost bytes. Safe from any thread.
    std::uint32_t xrunCount() const { return xruns.load(); }
    // The bytes the service has received since the port was opened, of
    // whole messages or not (0 when the service does not say): whether the
    // other end is still sending something.
    std::uint64_t bytesReceived() const;
    // What the service said went (MIM_DISCONNECTED: the device's port, the
    // connection to it, the MIDI server), once it said so since the port
    // was opened; a wait for a block then ends at once. Safe from any thread.
    std::optional<std::string> disconnection() const;

    // Brings the MIDI log up to date with the losses, xruns and
    // disconnection the service reported since the last look; every wait
    // does so, and the consumer before it logs an event of its own that
    // follows from them (a retry). The consumer's thread only.
    void logInputEvents();

  private:
    MIDIStatus addSysExBuffer(std::uint32_t length);
    void lendAgain(midihdr_tag* header);
    void lendDamagedAgain();
    // The head of one of the queues, taken under the lock; null when it is empty.
    midihdr_tag* takeHead(kelvara::win_midi::PacketQueue& queue);
    void queueRecvBlock(midihdr_tag* header);
    void setAsideDamaged(midihdr_tag* header);
    void qSysExPacket(char* packet);
    void noteDisconnection(const char* what);

    static void midiInCB(HMIDIIN handle, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                         DWORD_PTR param2);

    HMIDIIN hMIDIIn;
    int isOpen;
    kelvara::win_midi::PacketQueue packetQueue;
    // Handed back damaged, still prepared, to be lent again.
    kelvara::win_midi::PacketQueue damagedBlocks;

    // Guards packetQueue and damagedBlocks. The condition variable beside it
    // ends a wait's 200 ms pass as soon as a block is queued or set aside.
    mutable std::mutex queueLock;
    std::condition_variable blockQueued;

    std::atomic<std::uint32_t> losses{0};
    std::atomic<std::uint32_t> xruns{0};
    std::optional<std::string> disconnection_;  // under queueLock
    // What the MIDI log has said of them (the consumer's thread only).
    std::uint32_t lossesLogged_ = 0;
    std::uint32_t xrunsLogged_ = 0;
    bool disconnectionLogged_ = false;
};
