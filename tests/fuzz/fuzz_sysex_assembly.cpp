// The assembly of received bytes into receive buffers, driven the way the
// MIDI service drives it: any byte stream in any chunking, buffers of any
// size added at any moment, input interrupted and reset at any moment, and
// a backlog bound of any size. Each buffer's data is exactly as large as the
// buffer claims, so a write past it lands in AddressSanitizer's guard zone.
//
// What comes back is checked against what went in, read the simple way: the
// System Exclusive messages of the stream with the real-time bytes taken
// out, each ended by its F7 or cut by any other status byte (a cut one may
// come back damaged, and holds no status byte). Buffers come back in the order they were lent, once
// each, flagged as done, never with more recorded than they hold and never written past what they
// recorded; each holds a piece of one message, a message's pieces fill their buffers in turn, and
// every message is either delivered whole, in order, or counted as dropped (or thrown away by a
// reset). The backlog never grows past its bound. Losses are reported at any moment: a buffer comes
// back damaged only when it holds a message that was being received at a loss, and a message
// delivered whole whose bytes went on arriving after a loss comes back with its last buffer
// damaged.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/midi/service/sysex_assembler.h"

// The checkers' own loops are left out of the coverage the fuzzer steers by
// (clang's coverage; other compilers build a replay of the seeds only).
#if defined(__clang__)
#define KELVARA_NOT_STEERING __attribute__((no_sanitize("coverage")))
#else
#define KELVARA_NOT_STEERING
#endif

namespace {

using kelvara::midi::SysExAssembler;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;
constexpr char kUnwritten = static_cast<char>(0xA5);

void check(bool rule) {
    if (!rule) {
        __builtin_trap();
    }
}

// A message of the stream as the harness saw it go in.
struct Sent {
    Bytes bytes;
    bool damaged = false;        // a loss was reported while it was coming in, or it was cut
    bool tailAfterLoss = false;  // and some of its bytes came after that
};

// A message as it came back, its pieces joined.
struct Delivered {
    Bytes bytes;
    bool anyDamaged = false;
    bool lastDamaged = false;  // its last piece came back damaged
};

// One buffer lent to the assembler, owned here.
struct Lent {
    std::unique_ptr<char[]> data;
    MIDIHDR header{};
};

// How many of the epoch's messages can have come back whole, at least and
// at most, if `delivered` is what came back; -1 when no reading explains it.
// Each delivered message is a message of the stream, whole or (when the rest
// was dropped or thrown away) its beginning, and they keep the stream's order;
// a damaged one is one that lost bytes, and one that lost bytes and came back
// whole after more of it arrived has its last piece damaged.
struct FullRange {
    int least = -1;
    int most = -1;
};

KELVARA_NOT_STEERING FullRange wholeMessages(const std::vector<Delivered>& delivered,
                                             const std::vector<Sent>& sent) {
    const std::size_t k = delivered.size();
    const std::size_t n = sent.size();
    if (k > n)
        return {};
    constexpr int kNone = -1;
    // least[i], most[i]: over the first j messages sent, with the first i
    // delivered ones placed. The i-th delivered message can only be sent
    // message i to i + (n - k), so only that band is filled in.
    std::vector<int> least(k + 1, kNone), most(k + 1, kNone);
    least[0] = most[0] = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        const Sent& sentMessage = sent[j - 1];
        const Bytes& message = sentMessage.bytes;
        const std::size_t lowest = j > n - k ? j - (n - k) : 1;
        for (std::size_t i = std::min(j, k); i >= lowest; --i) {
            if (least[i - 1] == kNone)
                continue;
            const Delivered& got = delivered[i - 1];
            const Bytes& piece = got.bytes;
            if (piece.size() > message.size() ||
                !std::equal(piece.begin(), piece.end(), message.begin())) {
                continue;
            }
            const int whole = piece.size() == message.size() ? 1 : 0;
            if (got.anyDamaged && !sentMessage.damaged)
                continue;
            if (whole == 1 && sentMessage.tailAfterLoss && !got.lastDamaged)
                continue;
            const int viaLeast = least[i - 1] + whole;
            const int viaMost = most[i - 1] + whole;
            least[i] = least[i] == kNone ? viaLeast : std::min(least[i], viaLeast);
            most[i] = std::max(most[i], viaMost);
        }
    }
    return {least[k], most[k]};
}

KELVARA_NOT_STEERING bool untouched(const char* from, const char* to) {
    for (; from != to; ++from) {
        if (*from != kUnwritten)
            return false;
    }
    return true;
}

class Harness {
  public:
    explicit Harness(std::size_t backlogLimit) : limit_(backlogLimit), assembler_(backlogLimit) {}

    void feed(const Bytes& bytes) {
        for (std::uint8_t byte : bytes) {
            if (byte >= kFirstRealTime)
                continue;
            if (byte == kStart) {
                if (inMessage_)
                    sent_.back().damaged = true;  // cut by the next message's start
                sent_.push_back({{kStart}});
                inMessage_ = true;
            } else if (inMessage_ && byte >= kFirstStatus && byte != kEnd) {
                sent_.back().damaged = true;  // cut: the status byte is no part of it
                inMessage_ = false;
            } else if (inMessage_) {
                sent_.back().bytes.push_back(byte);
                sent_.back().tailAfterLoss = sent_.back().tailAfterLoss || sent_.back().damaged;
                inMessage_ = byte != kEnd;
            }
        }
        assembler_.feed(bytes);
        collect(assembler_.takeFilled(), false);
    }

    void add(DWORD length) {
        auto& slot = lent_.emplace_back(std::make_unique<Lent>());
        slot->data.reset(new char[length]);  // exactly the claimed length
        std::memset(slot->data.get(), kUnwritten, length);
        slot->header.lpData = slot->data.get();
        slot->header.dwBufferLength = length;
        slot->header.dwBytesRecorded = 12345;  // the assembler must reset it
        slot->header.dwUser = ++serial_;
        slot->header.dwFlags = MHDR_PREPARED;
        assembler_.addBuffer(&slot->header);
        collect(assembler_.takeFilled(), false);
    }

    void dataLost() {
        if (inMessage_)
            sent_.back().damaged = true;
        assembler_.dataLost();
        collect(assembler_.takeFilled(), false);
    }

    void interrupt() {
        inMessage_ = false;
        assembler_.interrupt();
        collect(assembler_.takeFilled(), false);
    }

    void reset() {
        collect(assembler_.reset(), true);
        check(assembler_.heldBuffers() == 0 && assembler_.backlogBytes() == 0);
        closeEpoch(false);
        inMessage_ = false;
    }

    // Ends the input and drains the backlog into fresh buffers; after that
    // every message sent is accounted for exactly.
    void finish() {
        interrupt();
        for (int guard = 0; assembler_.backlogBytes() > 0; ++guard) {
            check(guard < 1'000'000);
            add(257);
        }
        collect(assembler_.reset(), true);
        check(lent_.empty());
        closeEpoch(true);
    }

    // After every step: nothing held that was not lent, the bound kept.
    void checkState() const {
        check(assembler_.heldBuffers() == lent_.size());
        check(assembler_.backlogBytes() <= limit_);
    }

  private:
    void collect(const std::vector<SysExAssembler::HandedBack>& returned, bool byReset) {
        for (const auto& [header, damaged] : returned) {
            check(!lent_.empty() && header == &lent_.front()->header);  // oldest first, once
            const MIDIHDR& h = *header;
            check(h.dwUser == lent_.front()->header.dwUser);
            check((h.dwFlags & MHDR_DONE) != 0 && (h.dwFlags & MHDR_INQUEUE) == 0 &&
                  (h.dwFlags & MHDR_PREPARED) != 0);
            check(h.dwBytesRecorded <= h.dwBufferLength);
            check(untouched(h.lpData + h.dwBytesRecorded, h.lpData + h.dwBufferLength));
            // Only a reset gives back a buffer with nothing in it.
            check(byReset || h.dwBytesRecorded > 0);
            const Bytes piece(h.lpData, h.lpData + h.dwBytesRecorded);
            take(piece, h.dwBytesRecorded == h.dwBufferLength, damaged);
            lent_.pop_front();
        }
    }

    void take(const Bytes& piece, bool full, bool damaged) {
        if (piece.empty()) {
            check(!damaged);  // an empty buffer holds nothing of a message
            return;
        }
        for (std::size_t i = 0; i < piece.size(); ++i) {
            check(piece[i] < kFirstStatus || piece[i] == kStart || piece[i] == kEnd);
            check(piece[i] != kStart || i == 0);
            check(piece[i] != kEnd || i + 1 == piece.size());
        }
        if (piece.front() == kStart) {
            delivered_.push_back({piece});
        } else {
            // The rest of a message goes on only where a full buffer left it.
            check(mayContinue_ && !delivered_.empty());
            delivered_.back().bytes.insert(delivered_.back().bytes.end(), piece.begin(),
                                           piece.end());
        }
        delivered_.back().anyDamaged = delivered_.back().anyDamaged || damaged;
        delivered_.back().lastDamaged = damaged;
        mayContinue_ = full && piece.back() != kEnd;
    }

    void closeEpoch(bool exact) {
        const FullRange whole = wholeMessages(delivered_, sent_);
        check(whole.least >= 0);  // in order, and nothing that was not sent
        const std::size_t dropped = assembler_.droppedMessages() - droppedBefore_;
        const std::size_t lost = sent_.size();
        // A dropped message never came back whole...
        check(dropped + static_cast<std::size_t>(whole.least) <= lost);
        // ...and after the drain every message did, or was counted.
        if (exact) {
            check(dropped + static_cast<std::size_t>(whole.most) >= lost);
        }
        droppedBefore_ = assembler_.droppedMessages();
        sent_.clear();
        delivered_.clear();
        mayContinue_ = false;
    }

    std::size_t limit_;
    SysExAssembler assembler_;
    std::deque<std::unique_ptr<Lent>> lent_;  // in the order lent
    DWORD_PTR serial_ = 0;

    // Since the last reset: the messages of the stream, and what came back.
    std::vector<Sent> sent_;
    bool inMessage_ = false;
    std::vector<Delivered> delivered_;
    bool mayContinue_ = false;
    std::size_t droppedBefore_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    FuzzedDataProvider data(input, size);
    // Small bounds, so that dropping is reached; now and then the real one.
    const std::size_t limit = data.ConsumeBool() ? data.ConsumeIntegralInRange<std::size_t>(0, 600)
                                                 : SysExAssembler::kDefaultBacklogLimit;
    Harness harness(limit);
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 10)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const auto count = data.ConsumeIntegralInRange<std::size_t>(0, 400);
                harness.feed(data.ConsumeBytes<std::uint8_t>(count));
                break;
            }
            case 4:
            case 5:
            case 6:
                harness.add(data.ConsumeIntegralInRange<DWORD>(1, 300));
                break;
            case 7:
                harness.add(data.ConsumeIntegralInRange<DWORD>(1, 5000));
                break;
            case 8:
                harness.interrupt();
                break;
            case 9:
                harness.dataLost();
                break;
            default:
                harness.reset();
                break;
        }
        harness.checkState();
    }
    harness.finish();
    return 0;
}
