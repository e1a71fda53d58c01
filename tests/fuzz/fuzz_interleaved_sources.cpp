// Two senders merged into one input, as a JACK port with two connections
// merges them (or an ALSA port with two subscribers, before the driver
// takes the device's events alone): the device's answer, whole System
// Exclusive messages with real-time bytes among them, comes in pieces of any
// size, and between any two pieces another sender's messages come whole:
// notes and other channel messages, system common and real-time messages,
// another maker's System Exclusive messages. Buffers are lent at any moment.
//
// What comes back is checked against the senders, message by message, in
// the order the messages began: each of the other sender's System Exclusive
// messages whole; each of the device's messages that nothing but real-time
// bytes came into, whole and undamaged, the real-time bytes taken out; each
// one that a status byte of the other sender came into, cut there: what it
// held before that, never its F7, and damaged. No buffer ever holds a status
// byte of a channel or system common message. When every buffer is larger
// than any message, each message comes back in one buffer and its damage is
// exactly as said; with smaller ones a cut message's last piece is damaged
// unless a full buffer took it back before the cut.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/midi/service/sysex_assembler.h"

namespace {

using kelvara::midi::SysExAssembler;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;
constexpr std::size_t kLongestData = 400;  // data bytes of one generated message
constexpr DWORD kLargeBuffer = 4096;       // more than any generated message

void check(bool rule) {
    if (!rule) {
        __builtin_trap();
    }
}

enum class From { Device, Other };

// A byte of the merged input, and who sent it.
struct Merged {
    std::uint8_t byte;
    From from;
};

// A message as it must come back.
struct Expected {
    Bytes bytes;
    bool damaged = false;
};

// A message as it came back, its pieces joined.
struct Delivered {
    Bytes bytes;
    bool anyDamaged = false;
    bool lastDamaged = false;
    bool lastFull = false;  // its last piece filled its buffer
};

struct Lent {
    std::unique_ptr<char[]> data;
    MIDIHDR header{};
};

// The device's answer: `count` whole messages, real-time bytes now and then
// among their data.
Bytes deviceAnswer(FuzzedDataProvider& data) {
    Bytes answer;
    const int count = data.ConsumeIntegralInRange(1, 12);
    for (int m = 0; m < count; ++m) {
        answer.push_back(kStart);
        const auto length = data.ConsumeIntegralInRange<std::size_t>(0, kLongestData);
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = data.ConsumeIntegral<std::uint8_t>();
            answer.push_back((byte & 0xF0) == 0xF0 ? byte | kFirstRealTime : byte & 0x7F);
        }
        answer.push_back(kEnd);
    }
    return answer;
}

// One whole message of the other sender.
Bytes otherMessage(FuzzedDataProvider& data) {
    const auto value = [&] {
        return static_cast<std::uint8_t>(data.ConsumeIntegral<std::uint8_t>() & 0x7F);
    };
    switch (data.ConsumeIntegralInRange(0, 4)) {
        case 0: {  // a channel message: program change and channel pressure take one data byte
            const auto status = static_cast<std::uint8_t>(data.ConsumeIntegralInRange(0x80, 0xEF));
            const std::uint8_t kind = status & 0xF0;
            if (kind == 0xC0 || kind == 0xD0)
                return {status, value()};
            return {status, value(), value()};
        }
        case 1:
            switch (data.ConsumeIntegralInRange(0, 3)) {
                case 0:
                    return {0xF1, value()};  // MTC quarter frame
                case 1:
                    return {0xF2, value(), value()};
                case 2:
                    return {0xF3, value()};
                default:
                    return {0xF6};
            }
        case 2:
            return {static_cast<std::uint8_t>(data.ConsumeIntegralInRange(0xF8, 0xFF))};
        default: {  // another maker's System Exclusive message
            Bytes message{kStart, 0x7D};
            const auto length = data.ConsumeIntegralInRange<std::size_t>(0, 20);
            for (std::size_t i = 0; i < length; ++i) message.push_back(value());
            message.push_back(kEnd);
            return message;
        }
    }
}

// The messages that must come back, from who sent which byte: each System
// Exclusive message in the order its F0 came; one of the device's is cut
// at the first status byte of the other sender's inside it.
std::vector<Expected> expectedMessages(const std::vector<Merged>& merged) {
    std::vector<Expected> expected;
    for (std::size_t start = 0; start < merged.size(); ++start) {
        if (merged[start].byte != kStart)
            continue;
        const From sender = merged[start].from;
        Expected message{{kStart}, false};
        for (std::size_t i = start + 1; i < merged.size(); ++i) {
            const Merged& next = merged[i];
            if (next.byte >= kFirstRealTime)
                continue;  // no part of any message, whoever sent it
            if (next.from != sender) {
                // The other sender's messages come whole, between the
                // device's pieces: only one of the device's is cut so.
                check(sender == From::Device);
                if (next.byte < kFirstStatus)
                    continue;  // can only follow its own status byte
                message.damaged = true;
                break;
            }
            message.bytes.push_back(next.byte);
            if (next.byte == kEnd)
                break;
        }
        expected.push_back(message);
    }
    return expected;
}

class Harness {
  public:
    explicit Harness(bool largeBuffers) : large_(largeBuffers) {}

    void feed(const Bytes& bytes, From from) {
        for (const std::uint8_t byte : bytes) merged_.push_back({byte, from});
        assembler_.feed(bytes);
        collect(assembler_.takeFilled());
    }

    void lend(DWORD length) {
        auto& slot = lent_.emplace_back(std::make_unique<Lent>());
        slot->data = std::make_unique<char[]>(length);  // exactly the claimed length
        slot->header.lpData = slot->data.get();
        slot->header.dwBufferLength = length;
        slot->header.dwFlags = MHDR_PREPARED;
        assembler_.addBuffer(&slot->header);
        collect(assembler_.takeFilled());
    }

    bool large() const { return large_; }

    // Drains what waits into fresh buffers, takes back the empty ones, and
    // checks every message against the senders.
    void finish() {
        for (int guard = 0; assembler_.backlogBytes() > 0; ++guard) {
            check(guard < 100'000);
            lend(large_ ? kLargeBuffer : 300);
        }
        for (const auto& [header, damaged] : assembler_.reset()) {
            check(header->dwBytesRecorded == 0 && !damaged);  // nothing was in progress
            check(!lent_.empty() && header == &lent_.front()->header);
            lent_.pop_front();
        }
        check(lent_.empty());
        check(assembler_.droppedMessages() == 0);

        const std::vector<Expected> expected = expectedMessages(merged_);
        check(delivered_.size() == expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Delivered& got = delivered_[i];
            check(got.bytes == expected[i].bytes);
            if (!expected[i].damaged) {
                check(!got.anyDamaged);
            } else if (large_) {
                check(got.lastDamaged);
            } else {
                check(got.lastDamaged || got.lastFull);
            }
        }
    }

  private:
    void collect(const std::vector<SysExAssembler::HandedBack>& returned) {
        for (const auto& [header, damaged] : returned) {
            check(!lent_.empty() && header == &lent_.front()->header);  // oldest first, once
            const MIDIHDR& h = *header;
            check(h.dwBytesRecorded > 0 && h.dwBytesRecorded <= h.dwBufferLength);
            const Bytes piece(h.lpData, h.lpData + h.dwBytesRecorded);
            for (std::size_t i = 0; i < piece.size(); ++i) {
                // Data bytes alone, but for the message's own F0 and F7.
                check(piece[i] < kFirstStatus || (piece[i] == kStart && i == 0) ||
                      (piece[i] == kEnd && i + 1 == piece.size()));
            }
            const bool full = h.dwBytesRecorded == h.dwBufferLength;
            if (piece.front() == kStart) {
                delivered_.push_back({piece});
            } else {
                // A message goes on in the next buffer only where it filled one.
                check(!large_ && !delivered_.empty() && delivered_.back().lastFull &&
                      delivered_.back().bytes.back() != kEnd);
                delivered_.back().bytes.insert(delivered_.back().bytes.end(), piece.begin(),
                                               piece.end());
            }
            Delivered& message = delivered_.back();
            message.anyDamaged = message.anyDamaged || damaged;
            message.lastDamaged = damaged;
            message.lastFull = full;
            lent_.pop_front();
        }
    }

    const bool large_;
    SysExAssembler assembler_;
    std::deque<std::unique_ptr<Lent>> lent_;
    std::vector<Merged> merged_;
    std::vector<Delivered> delivered_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    FuzzedDataProvider data(input, size);
    Harness harness(data.ConsumeBool());
    const Bytes answer = deviceAnswer(data);
    std::size_t sent = 0;  // of the device's answer
    while (sent < answer.size()) {
        // Once the input runs out, the rest of the answer comes in one piece.
        const int step = data.remaining_bytes() > 0 ? data.ConsumeIntegralInRange(0, 3) : 0;
        if (step <= 1) {
            const std::size_t left = answer.size() - sent;
            const std::size_t piece =
                data.remaining_bytes() > 0
                    ? std::min(left, data.ConsumeIntegralInRange<std::size_t>(1, 64))
                    : left;
            harness.feed(Bytes(answer.begin() + static_cast<std::ptrdiff_t>(sent),
                               answer.begin() + static_cast<std::ptrdiff_t>(sent + piece)),
                         From::Device);
            sent += piece;
        } else if (step == 2) {
            harness.feed(otherMessage(data), From::Other);
        } else {
            harness.lend(harness.large() ? data.ConsumeIntegralInRange<DWORD>(kLargeBuffer, 8192)
                                         : data.ConsumeIntegralInRange<DWORD>(1, 300));
        }
    }
    harness.finish();
    return 0;
}
