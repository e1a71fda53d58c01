#include "exchange/program_exchange.h"

#include <algorithm>
#include <utility>

#include "device/dump_message.h"
#include "exchange/exchange_texts.h"
#include "platform/clock/clock.h"
#include "platform/clock/wait_time.h"
#include "win_midi/received_bytes.h"
#include "win_midi/win_midi_in.h"
#include "win_midi/win_midi_out.h"

namespace kelvara::exchange {
namespace {

constexpr std::uint32_t kReplyTimeoutMs = 5000;
// Once bytes were lost, a wait also ends when the device, having begun to
// answer, has sent nothing for this long: the message it waits for will not
// come whole (the damaged one is not handed out), and the device is done.
// Longer than a driver holds the bytes of a message still coming in chunks
// (twice that, at least), so that such a message is never taken for
// silence; far shorter than the reply wait, which the program would
// otherwise sit out before its retry.
constexpr std::uint32_t kQuietAfterLossMs = 250;
static_assert(kQuietAfterLossMs >= 2 * MIDI_LONGEST_HOLD_MS,
              "the quiet wait must outlast what a driver holds back");

using device::isAlgorithmPacket;
using device::isProgramDump;
using device::needsAlgorithmPacket;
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

ProgramExchange::ProgramExchange(WinMIDIIn& in, WinMIDIOut& out,
                                 std::function<void(const std::string&)> status)
    : in_(in),
      out_(out),
      status_(std::move(status)),
      request_(device::makeDumpRequest(1)),
      dump_(in),
      packet_(in) {}

void ProgramExchange::release() {
    packet_.release();
    dump_.release();
}

ProgramExchange::Result ProgramExchange::run(std::uint16_t program) {
    release();
    requestCameBack_ = false;
    replyWaitReceived_ = false;
    answerEndedDamaged_ = false;
    disconnection_.clear();
    lossesAtRequest_ = in_.lossCount();
    bytesAtRequest_ = in_.bytesReceived();

    const auto addressed = device::makeDumpRequest(program);
    request_[7] = addressed[7];
    request_[8] = addressed[8];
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
        // silent device. So too when bytes kept coming after a loss (the
        // device's answer cut by another sender's, who never went quiet).
        const bool answeredDamaged = answerEndedDamaged_ || (in_.lossCount() != lossesAtRequest_ &&
                                                             in_.bytesReceived() > bytesAtRequest_);
        return replyWaitReceived_ || answeredDamaged ? Result::InvalidData : Result::NoResponse;
    }
    status_(texts::kDataReturned);
    if (needsAlgorithmPacket(dump_.bytes())) {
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
        if (isProgramDump(received, program)) {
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
        if (isProgramDump(received)) {
            nextIsAnothersPacket = needsAlgorithmPacket(received);
        } else if (isAlgorithmPacket(received)) {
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
    // In steps of the quiet time, so that an answer that went quiet after a
    // loss ends the wait (and every later one of this exchange) early; a
    // device that went away ends it at once.
    while (!answerEndedDamaged_ && !disconnected()) {
        const std::uint32_t left = wait.remaining();
        if (left == 0) {
            return nullptr;
        }
        const std::uint64_t bytesBefore = in_.bytesReceived();
        if (midihdr_tag* block = in_.getHeaderPacket(std::min(left, kQuietAfterLossMs))) {
            return block;
        }
        answerEndedDamaged_ = in_.lossCount() != lossesAtRequest_ &&
                              bytesBefore > bytesAtRequest_ && in_.bytesReceived() == bytesBefore;
    }
    return nullptr;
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
