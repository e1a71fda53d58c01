// Turns the byte stream of a MIDI input into filled receive buffers.
//
// Only System Exclusive messages are kept. Inside one, the data bytes
// (below 0x80) are kept, and the real-time bytes 0xF8-0xFF are removed: they
// may come anywhere, and belong to no message. 0xF7 ends the message. Any
// other status byte, 0x80-0xF6 or an 0xF0, ends it as MIDI says, and cut:
// it comes from another sender (a second connection to the port, merged
// into the same stream) or the message lost its end, so what the message
// holds is handed back damaged, as after a loss, never as a whole message.
// An 0xF0 then starts the next message; the bytes after any other status
// byte, up to the next 0xF0, belong to no System Exclusive message.
// Outside a System Exclusive message every byte but 0xF0 is dropped: channel
// and system common messages are not delivered, and their data bytes (all
// below 0x80) can never be taken for an 0xF0.
//
// Messages fill the oldest added buffer first; a message longer than a
// buffer continues in the next one, and a buffer goes back at the end of its
// message or when it is full. Bytes that find no buffer wait in a bounded
// backlog and move into buffers as they are added; a message that does not
// fit into the backlog any more is dropped whole and counted.
//
// When the driver reports that bytes were lost, or a status byte cuts it,
// the message in progress is damaged: every buffer that holds bytes of it
// from then on goes back marked so (one already handed back cannot be
// called back; it holds no F7, so it is not a whole message either).
//
// No threads, no clock: the service calls it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::midi {

class SysExAssembler {
  public:
    static constexpr std::size_t kDefaultBacklogLimit = std::size_t{1} << 20;

    // A buffer handed back. damaged: it holds bytes of a message that lost
    // some on the way.
    struct HandedBack {
        LPMIDIHDR header = nullptr;
        bool damaged = false;
    };

    explicit SysExAssembler(std::size_t backlogLimit = kDefaultBacklogLimit);

    // Takes received bytes in any chunking.
    void feed(std::span<const std::uint8_t> bytes);

    // Bytes were lost here, between those fed before and those fed after.
    void dataLost();

    // Lends a buffer (lpData, dwBufferLength > 0). Its dwBytesRecorded is
    // reset, MHDR_INQUEUE set and MHDR_DONE cleared; the backlog moves in.
    void addBuffer(LPMIDIHDR header);

    // The buffers handed back since the last call, oldest first, each with
    // dwBytesRecorded set, MHDR_DONE set and MHDR_INQUEUE cleared.
    std::vector<HandedBack> takeFilled();

    // Ends the message in progress as it stands (input stops): it is
    // delivered as far as it got, and a part-filled buffer goes back.
    void interrupt();

    // Hands back every buffer still held, part-filled or empty, after those
    // not yet taken; the backlog and the message in progress are discarded.
    std::vector<HandedBack> reset();

    std::size_t droppedMessages() const { return dropped_; }
    std::size_t backlogBytes() const { return backlogBytes_; }
    std::size_t heldBuffers() const { return buffers_.size(); }

  private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::size_t delivered = 0;  // how many of bytes are in buffers already
        bool complete = false;
        bool damaged = false;
    };
    struct Lent {
        LPMIDIHDR header = nullptr;
        bool damaged = false;  // holds bytes of a damaged message
    };

    void take(std::uint8_t byte);
    void startMessage();
    void endMessage();
    // A status byte came inside the message in progress: it ends damaged.
    void cutMessage();
    void dropCurrentMessage();
    void pump();
    void handBackFront();

    std::size_t limit_;
    std::deque<Lent> buffers_;     // lent and not yet handed back; front fills first
    std::deque<Pending> backlog_;  // back() is the message in progress while inSysEx_
    std::vector<HandedBack> filled_;
    std::size_t backlogBytes_ = 0;  // bytes in backlog_ not yet in a buffer
    std::size_t dropped_ = 0;
    bool inSysEx_ = false;
    bool dropping_ = false;  // the message in progress is being thrown away
};

}  // namespace kelvara::midi
