#include "device/gsp2101/simulated/device_model.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/midi/winmm/midi_bytes.h"

namespace kelvara::sim {
namespace {

using midi::hexByte;

constexpr std::array<std::uint8_t, 7> kRequestStart{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x01};
constexpr std::size_t kRequestLength = 10;
// How much a lost answer loses, from the middle of its dump.
constexpr std::size_t kBytesLost = 8;
// Another sender's note on, as a second connection to the receiving port
// merges it into the middle of the dump.
constexpr std::array<std::uint8_t, 3> kOtherSendersNote{0x90, 0x3C, 0x40};

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

DeviceModel::DeviceModel(SimOptions options) : options_(std::move(options)) {}

std::vector<Reply> DeviceModel::receive(std::span<const std::uint8_t> bytes) {
    replies_.clear();
    for (std::uint8_t byte : bytes) {
        ++bytesReceived_;
        if (byte >= 0xF8)
            continue;  // real-time bytes may come anywhere and belong to no message
        if (byte == 0xF0) {
            if (inSysEx_) {
                notes_.push_back("ignored: " + describeMessage(message_) +
                                 ", no F7 before the next F0");
            }
            message_.assign(1, byte);
            inSysEx_ = true;
            continue;
        }
        if (!inSysEx_)
            continue;  // channel messages and stray bytes are not for this device
        if (byte >= 0x80 && byte != 0xF7) {
            // A status byte ends a System Exclusive message unfinished.
            notes_.push_back("ignored: " + describeMessage(message_) +
                             ", cut short by the status byte " + hexByte(byte));
            inSysEx_ = false;
            continue;
        }
        message_.push_back(byte);
        if (byte == 0xF7) {
            inSysEx_ = false;
            messageEnded();
        }
    }
    return std::exchange(replies_, {});
}

void DeviceModel::messageEnded() {
    if (message_.size() == kRequestLength &&
        std::equal(kRequestStart.begin(), kRequestStart.end(), message_.begin())) {
        reception_.requestCame(notes_);
        const int index = ((message_[7] & 1) << 7) | (message_[8] & 0x7F);
        for (Reply& reply : answer(index)) {
            replies_.push_back(std::move(reply));
        }
        return;
    }
    reception_.take(message_, memory_, notes_, options_.badStore);
}

DeviceModel::Plan DeviceModel::planFor(int programNumber) {
    Plan plan;
    plan.silent = options_.silent.contains(programNumber);
    plan.singleBlock = options_.singleBlock.contains(programNumber);
    plan.notDump = options_.notDump.contains(programNumber);
    plan.noPacket = options_.noPacket.contains(programNumber);
    plan.unrelated = options_.unrelated.contains(programNumber);
    plan.oversize = options_.oversize.contains(programNumber);
    if (options_.late.contains(programNumber))
        plan.lateMs = options_.lateMs;
    // Only the first answer: a second request for the program comes whole.
    const auto bit = static_cast<std::size_t>(programNumber - 1);
    if (options_.lose.contains(programNumber) && !lost_.test(bit)) {
        plan.lose = true;
        lost_.set(bit);
    }
    if (options_.flip.contains(programNumber) && !flipped_.test(bit)) {
        plan.flip = true;
        flipped_.set(bit);
    }
    if (options_.spliceEvery.contains(programNumber) ||
        (options_.splice.contains(programNumber) && !spliced_.test(bit))) {
        plan.splice = true;
        spliced_.set(bit);
    }

    // Random faults: the n-th request of the run draws from the seed, so a
    // soak run can be repeated exactly.
    const std::uint64_t draw = splitmix(options_.seed ^ splitmix(requests_));
    if (static_cast<double>(draw % 1000000) / 1e6 < options_.faults) {
        switch ((draw >> 32) % 6) {
            case 0:
                plan.silent = true;
                break;
            case 1:
                plan.singleBlock = true;
                break;
            case 2:
                plan.notDump = true;
                break;
            case 3:
                plan.noPacket = true;
                break;
            case 4:
                plan.lateMs = 1000 + static_cast<std::uint32_t>((draw >> 40) % 7000);
                break;
            default:
                plan.unrelated = true;
                break;
        }
    }
    return plan;
}

namespace {

// The dump with bytes missing from its middle, and where they went.
Reply withHole(Reply reply) {
    const std::size_t at = reply.bytes.size() / 2;
    const auto first = reply.bytes.begin() + static_cast<std::ptrdiff_t>(at);
    reply.bytes.erase(first, first + static_cast<std::ptrdiff_t>(kBytesLost));
    reply.lossAt = at;
    return reply;
}

// The dump with another sender's note in its middle, unnoticed by anyone
// but the receiver that reads the status byte.
Reply withNoteInside(Reply reply) {
    const auto middle = reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.bytes.size() / 2);
    reply.bytes.insert(middle, kOtherSendersNote.begin(), kOtherSendersNote.end());
    return reply;
}

}  // namespace

std::vector<Reply> DeviceModel::answer(int index) {
    const Plan plan = planFor(index + 1);
    ++requests_;
    std::vector<Reply> replies;
    if (plan.silent)
        return replies;
    auto dump = [&](std::uint32_t delayMs) {
        Reply reply{delayMs, memory_.dump(index), std::nullopt};
        if (plan.flip) {
            reply.bytes = withOneByteChanged(std::move(reply.bytes));
        }
        if (plan.splice) {
            reply = withNoteInside(std::move(reply));
        }
        return plan.lose ? withHole(std::move(reply)) : reply;
    };
    if (plan.singleBlock) {
        replies.push_back(dump(plan.lateMs));
        return replies;
    }
    replies.push_back({plan.lateMs, acknowledgement(index)});
    if (plan.unrelated)
        replies.push_back({0, unrelatedMessage(index)});
    if (plan.notDump) {
        replies.push_back({0, notADump(index)});
        return replies;
    }
    replies.push_back(dump(0));
    if (plan.oversize) {
        replies.push_back({0, algorithmPacket(index, kOversizeLength)});
    } else if (auto packet = memory_.packet(index); packet && !plan.noPacket) {
        replies.push_back({0, std::move(*packet)});
    }
    return replies;
}

}  // namespace kelvara::sim
