// One program's exchange with the device: the request, the first block
// dropped unexamined, the wait for this program's dump and, when the dump
// calls for one, the wait for its user-algorithm packet.
//
// Each reply belongs to its request. Within each wait, whatever is not what
// is awaited is dropped and the wait goes on to its end: a dump of another
// program (a late answer to an earlier request, say) and the packet that
// follows it, someone else's message on a shared line, a message cut short
// at the end of a buffer. A stray or late message thus costs at most the
// program whose wait it falls in.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/winmm/mmsystem.h"

namespace kelvara::device {
class DeviceModel;
}

class WinMIDIIn;
class WinMIDIOut;

namespace kelvara::platform {
class WaitTime;
}

namespace kelvara::exchange {

// A block taken from the input port, given back to it however the
// program's step is left, a file error included.
class HeldBlock {
  public:
    explicit HeldBlock(WinMIDIIn& port) : port_(port) {}
    HeldBlock(const HeldBlock&) = delete;
    HeldBlock& operator=(const HeldBlock&) = delete;
    ~HeldBlock() { release(); }

    void take(midihdr_tag* block);
    midihdr_tag* get() const { return block_; }
    // The bytes the port received in it; none when no block is held.
    std::span<std::uint8_t> bytes() const;
    explicit operator bool() const { return block_ != nullptr; }
    void release();

  private:
    WinMIDIIn& port_;
    midihdr_tag* block_ = nullptr;
};

class ProgramExchange {
  public:
    enum class Result {
        NoResponse,     // nothing at all came within the reply wait
        InvalidData,    // something came, never this program's dump
        PacketMissing,  // the dump came, its packet did not
        Disconnected,   // the device went away during the exchange (disconnection())
        Complete,       // the dump and, when it calls for one, the packet
    };

    // What a reading does when the driver reported lost bytes and then
    // nothing came: the device may be done (what it sent lost, or the
    // request lost on its way), or it may not have begun to answer yet.
    enum class QuietAfterLoss {
        // The exchange ends once the line has been quiet for a short while
        // after the loss, so that the next reading follows at once. A device
        // that was only slow answers into that next reading, whose waits
        // drop what is not theirs.
        EndsTheExchange,
        // Unless the device had begun to answer, its silence gets the whole
        // reply wait: the last reading that may be spent on a loss, so that
        // a device that is really silent is still told from a lost answer.
        IsWaitedOut,
    };

    // `status` shows a status text (the dump's arrival, the packet wait).
    // The device's model outlives the exchange.
    ProgramExchange(const device::DeviceModel& device, WinMIDIIn& in, WinMIDIOut& out,
                    std::function<void(const std::string&)> status);
    ProgramExchange(const ProgramExchange&) = delete;
    ProgramExchange& operator=(const ProgramExchange&) = delete;

    // Asks for the program and waits for its answer. The blocks it kept
    // stay held until release() or the next run().
    Result run(std::uint16_t program,
               QuietAfterLoss quietAfterLoss = QuietAfterLoss::EndsTheExchange);

    // The dump's bytes, and the packet's (none when no packet came).
    std::span<std::uint8_t> dump() const { return dump_.bytes(); }
    std::span<const std::uint8_t> packet() const { return packet_.bytes(); }

    // True when the request itself came back: the output is connected to
    // the input, not to the device.
    bool requestCameBack() const { return requestCameBack_; }

    // What went, as the port said it, after Result::Disconnected.
    const std::string& disconnection() const { return disconnection_; }

    // The packet first, then the dump.
    void release();

  private:
    bool waitForDump(std::uint16_t program);
    bool waitForPacket();
    // The oldest block queued before `wait` is up; null sooner once the
    // answer ended damaged.
    midihdr_tag* takeBlock(platform::WaitTime& wait);
    void note(std::span<const std::uint8_t> received);
    // Something of an answer came since the request: a block, or bytes.
    bool answerBegun() const;
    // True once either port said the device went (kept in disconnection_).
    bool disconnected();

    const device::DeviceModel& device_;
    WinMIDIIn& in_;
    WinMIDIOut& out_;
    std::function<void(const std::string&)> status_;
    std::vector<std::uint8_t> request_;
    HeldBlock dump_;
    HeldBlock packet_;
    bool requestCameBack_ = false;
    bool replyWaitReceived_ = false;  // anything at all, in the wait for the dump
    bool blockReceived_ = false;      // anything at all, in any wait
    QuietAfterLoss quietAfterLoss_ = QuietAfterLoss::EndsTheExchange;
    // Bytes were lost since the request, and then the line went quiet:
    // nothing more of this exchange will come whole, and its waits end.
    bool endedAfterLoss_ = false;
    // The device's port, the connection to it or the server went: every
    // wait of the exchange ends at once, and nothing of it is kept.
    std::string disconnection_;
    std::uint32_t lossesAtRequest_ = 0;
    std::uint64_t bytesAtRequest_ = 0;
};

}  // namespace kelvara::exchange
