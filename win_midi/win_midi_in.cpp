#include "win_midi/win_midi_in.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/clock/wait_time.h"
#include "platform/midi/selection/midi_ports.h"
#include "win_midi/block_memory.h"
#include "win_midi/midi_log.h"
#include "win_midi/received_bytes.h"

using kelvara::win_midi::logMidiEvent;
using kelvara::win_midi::newBlock;
using kelvara::win_midi::releaseBlock;
using kelvara::win_midi::releaseBlockData;
using kelvara::win_midi::releaseBlockHeader;

namespace {

constexpr UINT kInputDevice = 0;
constexpr std::uint32_t kReceiveBufferSize = 0x10000;
constexpr int kBuffersAtOpen = 3;
constexpr std::uint32_t kPollIntervalMs = 200;

}  // namespace

WinMIDIIn::WinMIDIIn(int openNow) : hMIDIIn(nullptr), isOpen(0) {
    if (openNow != 0) {
        initMIDIIn();
    }
}

WinMIDIIn::~WinMIDIIn() {
    deinitMIDIIn();
}

MIDIStatus WinMIDIIn::initMIDIIn() {
    if (isOpen != 0) {
        return MIDI_OK;
    }
    {
        std::lock_guard lock(queueLock);
        disconnection_.reset();
    }
    if (midiInOpen(&hMIDIIn, kInputDevice, reinterpret_cast<DWORD_PTR>(&midiInCB),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return MIDI_ERROR;
    }
    losses = 0;
    xruns = 0;
    // The buffers are with the service before input starts.
    for (int i = 0; i < kBuffersAtOpen; ++i) {
        addSysExBuffer(kReceiveBufferSize);
    }
    midiInStart(hMIDIIn);
    isOpen = 1;
    lossesLogged_ = 0;
    xrunsLogged_ = 0;
    disconnectionLogged_ = false;
    // Named when the port selection opened it (a test's service may not).
    const auto port = kelvara::midi::openedInput();
    logMidiEvent(port ? std::string("port opened (") + kelvara::midi::driverName(port->driver) +
                            "): input " + port->name
                      : std::string("port opened: input"));
    return MIDI_OK;
}

MIDIStatus WinMIDIIn::deinitMIDIIn() {
    if (isOpen == 0) {
        return MIDI_ERROR;
    }
    isOpen = 0;
    // The reset hands every buffer still held back through midiInCB, which
    // queues it like any received block; after the close nothing more comes.
    midiInStop(hMIDIIn);
    midiInReset(hMIDIIn);
    // Damaged buffers set aside, the reset's among them, are unprepared
    // while the device is still open, and released with the queue.
    while (midihdr_tag* block = takeHead(damagedBlocks)) {
        midiInUnprepareHeader(hMIDIIn, block, sizeof(MIDIHDR));
        releaseBlock(block);
    }
    midiInClose(hMIDIIn);
    while (midihdr_tag* block = takeHead(packetQueue)) {
        releaseBlock(block);
    }
    logMidiEvent("port closed: input");
    return MIDI_OK;
}

midihdr_tag* WinMIDIIn::getHeaderPacket(std::uint32_t timeoutMs) {
    // A stall of this process starts the wait over (see WaitTime): what
    // came meanwhile is taken before it can end.
    kelvara::platform::WaitTime wait(timeoutMs);
    std::unique_lock lock(queueLock, std::defer_lock);
    for (;;) {
        lendDamagedAgain();
        logInputEvents();
        // The time test comes first in every pass, so a block queued after
        // the time-out stays queued for the next call.
        const std::uint32_t left = wait.remaining();
        if (left == 0) {
            return nullptr;
        }
        lock.lock();
        if (disconnection_) {
            return nullptr;  // nothing more will come
        }
        if (!packetQueue.isEmpty()) {
            // The fresh buffer goes to the service, with the lock released,
            // before the head leaves the queue; a failure leaves the service
            // one buffer short and the head is handed out all the same.
            lock.unlock();
            addSysExBuffer(kReceiveBufferSize);
            lock.lock();
            midihdr_tag* head = packetQueue.removeHead();
            lock.unlock();
            kelvara::win_midi::logMidiMessage(kelvara::win_midi::MidiLogDirection::In,
                                              kelvara::win_midi::receivedBytes(*head));
            return head;
        }
        // One pass of the poll: at most 200 ms and no longer than the time
        // left, ended early by a queued block. A wait that finds nothing thus
        // returns after its time-out, not after the pass it falls in.
        kelvara::platform::clock().waitFor(
            blockQueued, lock, std::min(kPollIntervalMs, left), [this] {
                return !packetQueue.isEmpty() || !damagedBlocks.isEmpty() || disconnection_;
            });
        lock.unlock();
    }
}

void WinMIDIIn::logInputEvents() {
    if (!kelvara::win_midi::midiLogOn()) {
        return;
    }
    // What the service counted since the last look, said on this thread.
    if (const std::uint32_t now = losses.load(); now != lossesLogged_) {
        const std::uint32_t reports = now - std::exchange(lossesLogged_, now);
        logMidiEvent(reports == 1 ? std::string("lost MIDI data")
                                  : "lost MIDI data (" + std::to_string(reports) + " reports)");
    }
    if (const std::uint32_t now = xruns.load(); now != xrunsLogged_) {
        const std::uint32_t late = now - std::exchange(xrunsLogged_, now);
        logMidiEvent("the MIDI server ran late (" + std::to_string(late) +
                     (late == 1 ? " xrun)" : " xruns)"));
    }
    if (!disconnectionLogged_) {
        if (const auto what = disconnection()) {
            disconnectionLogged_ = true;
            logMidiEvent("port gone: input: " + *what);
        }
    }
}

std::uint64_t WinMIDIIn::bytesReceived() const {
    std::uint64_t bytes = 0;
    if (isOpen == 0 || midiInMessage(hMIDIIn, MIDM_BYTESRECEIVED,
                                     reinterpret_cast<DWORD_PTR>(&bytes), 0) != MMSYSERR_NOERROR) {
        return 0;
    }
    return bytes;
}

void WinMIDIIn::freeHeaderPacket(midihdr_tag* header) {
    releaseBlock(header);
}

char* WinMIDIIn::getSysExPacket(std::uint32_t timeoutMs) {
    midihdr_tag* header = getHeaderPacket(timeoutMs);
    if (header == nullptr) {
        return nullptr;
    }
    char* data = header->lpData;
    releaseBlockHeader(header);  // the data buffer passes to the caller
    return data;
}

void WinMIDIIn::freeSysExPacket(char* data) {
    releaseBlockData(data);
}

MIDIStatus WinMIDIIn::addSysExBuffer(std::uint32_t length) {
    // From a successful add until midiInCB hands it back, header and data
    // belong to the service; then to the queue, then to whoever takes them.
    midihdr_tag* header = newBlock(length);
    if (header == nullptr) {
        return MIDI_ERROR;
    }
    if (midiInPrepareHeader(hMIDIIn, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        releaseBlock(header);
        return MIDI_ERROR;
    }
    if (midiInAddBuffer(hMIDIIn, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR) {
        return MIDI_OK;
    }
    midiInUnprepareHeader(hMIDIIn, header, sizeof(MIDIHDR));
    releaseBlock(header);
    return MIDI_ERROR;
}

void WinMIDIIn::lendAgain(midihdr_tag* header) {
    // Still prepared: it goes back as it is, its bytes to be overwritten.
    if (midiInAddBuffer(hMIDIIn, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        midiInUnprepareHeader(hMIDIIn, header, sizeof(MIDIHDR));
        releaseBlock(header);  // the port then runs one buffer short
    }
}

void WinMIDIIn::lendDamagedAgain() {
    while (midihdr_tag* block = takeHead(damagedBlocks)) {
        lendAgain(block);
    }
}

midihdr_tag* WinMIDIIn::takeHead(kelvara::win_midi::PacketQueue& queue) {
    std::lock_guard lock(queueLock);
    return queue.isEmpty() ? nullptr : queue.removeHead();
}

void WinMIDIIn::setAsideDamaged(midihdr_tag* header) {
    try {
        {
            std::lock_guard lock(queueLock);
            damagedBlocks.addTail(header);
        }
        // After the lock, as in qSysExPacket.
        blockQueued.notify_all();
    } catch (...) {
        // As in qSysExPacket: for want of memory the buffer is released.
        midiInUnprepareHeader(hMIDIIn, header, sizeof(MIDIHDR));
        releaseBlock(header);
    }
}

void WinMIDIIn::queueRecvBlock(midihdr_tag* header) {
    midiInUnprepareHeader(hMIDIIn, header, sizeof(MIDIHDR));
    qSysExPacket(reinterpret_cast<char*>(header));
}

void WinMIDIIn::qSysExPacket(char* packet) {
    auto* block = reinterpret_cast<midihdr_tag*>(packet);
    try {
        {
            std::lock_guard lock(queueLock);
            packetQueue.addTail(block);
        }
        // Notified once the lock is released, so that the waiter it wakes
        // takes the lock at once instead of sleeping again until this thread
        // lets go of it. The port cannot go meanwhile: this runs inside one
        // of the service's notifications for the device, and midiInClose
        // (which deinitMIDIIn calls before the port is gone) returns only
        // once those have run.
        blockQueued.notify_all();
    } catch (...) {
        // Only growing the queue can fail (for want of memory). Nothing may
        // propagate into the service, and the block cannot go back to it from
        // inside its own notification; keeping it anywhere else needs memory
        // too. Dropping it loses this one message but no memory: the port then
        // runs one buffer short, as after a failed addition.
        releaseBlock(block);
    }
}

void WinMIDIIn::midiInCB(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    // Reports of lost input are counted, so that a consumer can tell that a
    // message may be missing bytes. A damaged buffer is set aside to be lent
    // again; only long data is queued; any other notification leaves its
    // buffer alone, whatever its parameters carry.
    auto* port = reinterpret_cast<WinMIDIIn*>(instance);
    if (msg == MIM_ERROR || msg == MIM_LONGERROR) {
        ++port->losses;
    } else if (msg == MIM_XRUN) {
        port->xruns += static_cast<std::uint32_t>(param1);
    }
    if (msg == MIM_LONGERROR && param1 != 0) {
        port->setAsideDamaged(reinterpret_cast<midihdr_tag*>(param1));
    } else if (msg == MIM_LONGDATA) {
        port->queueRecvBlock(reinterpret_cast<midihdr_tag*>(param1));
    } else if (msg == MIM_DISCONNECTED && param1 != 0) {
        port->noteDisconnection(reinterpret_cast<const char*>(param1));
    }
}

void WinMIDIIn::noteDisconnection(const char* what) {
    {
        std::lock_guard lock(queueLock);
        disconnection_ = what;
    }
    blockQueued.notify_all();
}

std::optional<std::string> WinMIDIIn::disconnection() const {
    std::lock_guard lock(queueLock);
    return disconnection_;
}
