#include "win_midi/win_midi_out.h"

#include <cstring>

#include "platform/clock/clock.h"
#include "platform/midi/selection/midi_ports.h"
#include "win_midi/block_memory.h"
#include "win_midi/midi_log.h"

using kelvara::win_midi::logMidiEvent;
using kelvara::win_midi::newBlock;
using kelvara::win_midi::releaseBlock;

namespace {

// Ample for the short requests this system sends (a 10-byte message takes
// about 3 ms on a MIDI cable); bounded so that a service that never reports a
// message done cannot hang a close.
constexpr std::uint32_t kInFlightWaitMs = 2000;

}  // namespace

WinMIDIOut::WinMIDIOut(int openNow) : hMIDIOut(nullptr), isOpen(0) {
    if (openNow != 0) {
        initMIDIOut();
    }
}

WinMIDIOut::~WinMIDIOut() {
    deinitMIDIOut();
    // A close that timed out (or a port closed with messages still out) may
    // still get done notifications; give them the same bounded chance.
    waitForMessagesInFlight(kInFlightWaitMs);
}

MIDIStatus WinMIDIOut::initMIDIOut() {
    if (isOpen != 0) {
        return MIDI_OK;
    }
    {
        std::lock_guard lock(disconnectionLock);
        disconnection_.reset();
    }
    if (midiOutOpen(&hMIDIOut, MIDI_MAPPER, reinterpret_cast<DWORD_PTR>(&midiOutCB),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return MIDI_ERROR;
    }
    isOpen = 1;
    disconnectionLogged_ = false;
    // Named when the port selection opened it (a test's service may not).
    const auto port = kelvara::midi::openedOutput();
    logMidiEvent(port ? std::string("port opened (") + kelvara::midi::driverName(port->driver) +
                            "): output " + port->name
                      : std::string("port opened: output"));
    return MIDI_OK;
}

MIDIStatus WinMIDIOut::deinitMIDIOut() {
    if (isOpen == 0) {
        return MIDI_ERROR;
    }
    isOpen = 0;
    waitForMessagesInFlight(kInFlightWaitMs);
    const bool closed = midiOutClose(hMIDIOut) == MMSYSERR_NOERROR;
    logMidiEvent("port closed: output");
    return closed ? MIDI_OK : MIDI_ERROR;
}

MIDIStatus WinMIDIOut::sendRaw(const unsigned char* bytes, std::uint16_t length) {
    // The block is the port's until midiOutLongMsg accepts it, then the
    // service's until the done notification hands it to deallocXmitBlock.
    midihdr_tag* header = newBlock(length);
    if (header == nullptr) {
        return sent(MIDI_ERROR);
    }
    if (length != 0) {
        std::memcpy(header->lpData, bytes, length);
    }
    if (midiOutPrepareHeader(hMIDIOut, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        releaseBlock(header);
        return sent(MIDI_ERROR);
    }
    // Counted before the hand-over: the done notification may come before
    // midiOutLongMsg returns.
    messagesInFlight.fetch_add(1);
    if (midiOutLongMsg(hMIDIOut, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR) {
        // Logged from the caller's bytes once the message is on its way, so
        // that the log never holds it back.
        kelvara::win_midi::logMidiMessage(kelvara::win_midi::MidiLogDirection::Out,
                                          {bytes, length});
        return sent(MIDI_OK);  // the block is the service's now; not touched again here
    }
    logMidiEvent("output refused a message of " + std::to_string(length) + " bytes");
    messageSettled();
    midiOutUnprepareHeader(hMIDIOut, header, sizeof(MIDIHDR));
    releaseBlock(header);
    return sent(MIDI_ERROR);
}

MIDIStatus WinMIDIOut::sent(MIDIStatus status) {
    if (whenSent_) {
        whenSent_();
    }
    return status;
}

void WinMIDIOut::deallocXmitBlock(midihdr_tag* header) {
    midiOutUnprepareHeader(hMIDIOut, header, sizeof(MIDIHDR));
    releaseBlock(header);
}

void WinMIDIOut::midiOutCB(HMIDIOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* port = reinterpret_cast<WinMIDIOut*>(instance);
    if (msg == MOM_DONE) {
        port->deallocXmitBlock(reinterpret_cast<midihdr_tag*>(param1));
        port->messageSettled();  // the last touch of the port
    } else if (msg == MOM_DISCONNECTED && param1 != 0) {
        std::lock_guard lock(port->disconnectionLock);
        port->disconnection_ = reinterpret_cast<const char*>(param1);
    }
}

std::optional<std::string> WinMIDIOut::disconnection() const {
    std::optional<std::string> what;
    {
        std::lock_guard lock(disconnectionLock);
        what = disconnection_;
    }
    // Read on the sender's thread: the log says it there, once, with the
    // service's notification free to take the lock meanwhile.
    if (what && !disconnectionLogged_.exchange(true)) {
        logMidiEvent("port gone: output: " + *what);
    }
    return what;
}

void WinMIDIOut::messageSettled() {
    std::lock_guard lock(inFlightLock);
    messagesInFlight.fetch_sub(1);
    // Notified under the lock: the waiter cannot return, and the port cannot
    // be destroyed, before this call is done with it.
    allMessagesDone.notify_all();
}

MIDIStatus WinMIDIOut::waitForSent(std::uint32_t timeoutMs) {
    return waitForMessagesInFlight(timeoutMs) ? MIDI_OK : MIDI_ERROR;
}

bool WinMIDIOut::waitForMessagesInFlight(std::uint32_t ms) {
    // Under the lock even when nothing is in flight: the last done
    // notification counts down before it notifies, and a look at the count
    // alone could let the port go while that notification still runs.
    std::unique_lock lock(inFlightLock);
    if (messagesInFlight.load() == 0) {
        return true;
    }
    kelvara::platform::clock().waitFor(allMessagesDone, lock, ms,
                                       [this] { return messagesInFlight.load() == 0; });
    return messagesInFlight.load() == 0;
}
