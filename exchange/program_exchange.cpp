#include "exchange/program_exchange.h"

#include <algorithm>
#include <utility>

#include "device/device_model.h"
#include "exchange/exchange_texts.h"
#include "platform/clock/clock.h"
#include "platform/clock/wait_time.h"
#include "win_midi/received_bytes.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::exchange {
namespace {

constexpr std::uint32_t kReplyTimeoutMs = 5000;
// Once the driver reported lost bytes, a wait also ends when nothing at all
// has come for this long since: the message it waits for will not come
// whole (the damaged one is not handed out), and the reading is over; the
// next one follows at once instead of after the reply waits. Longer than a
// driver holds the bytes of a message still coming in chunks (twice that,
// at least), so that such a message is never taken for silence; far
// shorter than the reply wait, which the program would otherwise sit out
// before its retry.
constexpr std::uint32_t kQuietAfterLossMs = 250;
static_assert(kQuietAfterLossMs >= 2 * MIDI_LONGEST_HOLD_MS,
              "the quiet wait must outlast what a driver holds back");

using win_midi::receivedBytes;

}  // namespace

void HeldBlock::take(midihdr_tag* block) {
    release();
    block_ = block;
}

std::span<std::uint8_t> HeldBlock::bytes() const {
    return block_ != nullptr ? receivedBytes(*block_) : std::span<std::uint8_t>{};
}

void HeldBlock::release() {
    if (block_ != nullptr) {
        port_.freeHeaderPacket(block_);
        block_ = nullptr;
    }
}

ProgramExchange::ProgramExchange(const device::DeviceModel& device, WinMIDIIn& in, WinMIDIOut& out,
                                 std::function<void(const std::string&)> status)
    : device_(device), in_(in), out_(out), status_(std::move(status)), dump_(in), packet_(in) {}

void ProgramExchange::release() {
    packet_.release();
    dump_.release();
}

ProgramExchange::Result ProgramExchange::run(std::uint16_t program, QuietAfterLoss quietAfterLoss) {
    release();
    requestCameBack_ = false;
    replyWaitReceived_ = false;
    blockReceived_ = false;
    quietAfterLoss_ = quietAfterLoss;
    endedAfterLoss_ = false;
    disconnection_.clear();
    lossesAtRequest_ = in_.lossCount();
    bytesAtRequest_ = in_.bytesReceived();

    request_ = device_.dumpRequest(program);
    out_.sendRaw(request_.data(), static_cast<std::uint16_t>(request_.size()));

    // The device's first answer to a request is not the dump: it is dropped
    // unexamined, but for the one thing it may show, that the request came
    // back (nothing to give back when nothing came).
    platform::WaitTime firstWait(kReplyTimeoutMs);
    if (midihdr_tag* first = takeBlock(firstWait)) {
        note(receivedBytes(*first));
        in_.freeHeaderPacket(first);
    }

    if (!waitForDump(program)) {
        if (!disconnection_.empty())
            return Result::Disconnected;
        // The device answered, though nothing of it came whole: not a
        // silent device. So too when bytes came after a loss (the device's
        // answer cut by another sender's, who never went quiet).
        // The request itself coming back (the ports loop back) is no answer.
        const bool onlyTheRequestCame =
            requestCameBack_ && in_.bytesReceived() - bytesAtRequest_ <= request_.size();
        const bool answered = replyWaitReceived_ || (in_.lossCount() != lossesAtRequest_ &&
                                                     answerBegun() && !onlyTheRequestCame);
        return answered ? Result::InvalidData : Result::NoResponse;
    }
    status_(texts::kDataReturned);
    if (device_.needsPacket(dump_.bytes())) {
        status_(texts::kWaitingForPacket);
        if (!waitForPacket()) {
            return disconnection_.empty() ? Result::PacketMissing : Result::Disconnected;
        }
    }
    // Gone as the last message came: what came may be cut short.
    if (disconnected())
        return Result::Disconnected;
    return Result::Complete;
}

// True once this program's dump is held; false when the wait ran out.
bool ProgramExchange::waitForDump(std::uint16_t program) {
    platform::WaitTime wait(kReplyTimeoutMs);
    while (midihdr_tag* block = takeBlock(wait)) {
        replyWaitReceived_ = true;
        const auto received = receivedBytes(*block);
        note(received);
        if (device_.isDump(received, program)) {
            dump_.take(block);
            return true;
        }
        in_.freeHeaderPacket(block);
    }
    return false;
}

bool ProgramExchange::waitForPacket() {
    platform::WaitTime wait(kReplyTimeoutMs);
    // A dump that is not the one held may be followed by its own packet.
    bool nextIsAnothersPacket = false;
    while (midihdr_tag* block = takeBlock(wait)) {
        const auto received = receivedBytes(*block);
        if (device_.isDump(received)) {
            nextIsAnothersPacket = device_.needsPacket(received);
        } else if (device_.isPacket(received)) {
            if (!std::exchange(nextIsAnothersPacket, false)) {
                packet_.take(block);
                return true;
            }
        }
        in_.freeHeaderPacket(block);
    }
    return false;
}

midihdr_tag* ProgramExchange::takeBlock(platform::WaitTime& wait) {
    // In steps of the quiet time, so that a line that stayed quiet after a
    // loss ends the wait (and every later one of this exchange) early; a
    // device that went away ends it at once.
    while (!endedAfterLoss_ && !disconnected()) {
        const std::uint32_t left = wait.remaining();
        if (left == 0) {
            return nullptr;
        }
        // The loss must have been reported before the quiet step begins: the
        // whole step then shows that nothing of the answer is still coming.
        const bool lostBefore = in_.lossCount() != lossesAtRequest_;
        const std::uint64_t bytesBefore = in_.bytesReceived();
        if (midihdr_tag* block = in_.getHeaderPacket(std::min(left, kQuietAfterLossMs))) {
            blockReceived_ = true;
            return block;
        }
        const bool quiet = in_.bytesReceived() == bytesBefore;
        const bool mayEnd = quietAfterLoss_ == QuietAfterLoss::EndsTheExchange || answerBegun();
        endedAfterLoss_ = lostBefore && quiet && mayEnd;
    }
    return nullptr;
}

bool ProgramExchange::answerBegun() const {
    return blockReceived_ || in_.bytesReceived() != bytesAtRequest_;
}

bool ProgramExchange::disconnected() {
    if (disconnection_.empty()) {
        if (auto what = in_.disconnection()) {
            disconnection_ = *what;
        } else if (auto sent = out_.disconnection()) {
            disconnection_ = *sent;
        }
    }
    return !disconnection_.empty();
}

void ProgramExchange::note(std::span<const std::uint8_t> received) {
    if (std::ranges::equal(received, request_)) {
        requestCameBack_ = true;
    }
}

}  // namespace kelvara::exchange
