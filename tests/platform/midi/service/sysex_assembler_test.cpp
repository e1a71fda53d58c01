// Byte assembly into receive buffers: what a buffer holds when it comes back.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/midi/service/sysex_assembler.h"

namespace kelvara::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns the buffers a test lends the assembler.
class Buffers {
  public:
    LPMIDIHDR make(DWORD length) {
        auto& slot = slots_.emplace_back();
        slot.data.resize(length);
        slot.header.lpData = slot.data.data();
        slot.header.dwBufferLength = length;
        slot.header.dwFlags = MHDR_PREPARED;
        return &slot.header;
    }

  private:
    struct Slot {
        std::vector<char> data;
        MIDIHDR header;
    };
    std::deque<Slot> slots_;  // stable addresses
};

Bytes contents(LPMIDIHDR header) {
    return Bytes(header->lpData, header->lpData + header->dwBytesRecorded);
}

std::vector<Bytes> contents(const std::vector<SysExAssembler::HandedBack>& buffers) {
    std::vector<Bytes> out;
    for (const auto& b : buffers) out.push_back(contents(b.header));
    return out;
}

std::vector<bool> damage(const std::vector<SysExAssembler::HandedBack>& buffers) {
    std::vector<bool> out;
    for (const auto& b : buffers) out.push_back(b.damaged);
    return out;
}

struct StreamCase {
    const char* what;
    Bytes input;
    std::vector<Bytes> messages;  // one buffer each, in order
    std::vector<bool> damaged{};  // for each of them; empty: none is
};

class StreamCases : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamCases, BuffersHoldTheseMessages) {
    const StreamCase& c = GetParam();
    SysExAssembler assembler;
    Buffers buffers;
    for (int i = 0; i < 4; ++i) assembler.addBuffer(buffers.make(64));
    // Byte by byte and all at once must come to the same.
    for (std::uint8_t b : c.input) assembler.feed(std::span(&b, 1));
    SysExAssembler whole;
    Buffers wholeBuffers;
    for (int i = 0; i < 4; ++i) whole.addBuffer(wholeBuffers.make(64));
    whole.feed(c.input);

    const std::vector<bool> damaged =
        c.damaged.empty() ? std::vector<bool>(c.messages.size(), false) : c.damaged;
    for (auto* a : {&assembler, &whole}) {
        const auto filled = a->takeFilled();
        EXPECT_EQ(contents(filled), c.messages) << c.what;
        EXPECT_EQ(damage(filled), damaged) << c.what;
    }
}

// A status byte inside a message comes from another sender merged into the
// stream (a note, a quarter frame, a program change) or the message lost
// its end: the message is cut there and comes back damaged, and the rest
// of it, its F7 included, is not taken for a message.
INSTANTIATE_TEST_SUITE_P(
    Parsing, StreamCases,
    testing::Values(
        StreamCase{"one message", {0xF0, 0x01, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},
        StreamCase{"real-time bytes inside are removed",
                   {0xF0, 0x01, 0xF8, 0xFE, 0x02, 0xFF, 0xF7},
                   {{0xF0, 0x01, 0x02, 0xF7}}},
        StreamCase{"channel and system common messages are dropped",
                   {0x90, 0x40, 0x7F, 0x45, 0x00, 0xC0, 0x05, 0xF1, 0x10, 0xF2,
                    0x01, 0x02, 0xF6, 0xF7, 0xF0, 0x11, 0xF7, 0x80, 0x40, 0x00},
                   {{0xF0, 0x11, 0xF7}}},
        StreamCase{"a note inside cuts the message; its rest is dropped",
                   {0xF0, 0x43, 0x01, 0x90, 0x3C, 0x7F, 0x02, 0x03, 0xF7, 0xF0, 0x05, 0xF7},
                   {{0xF0, 0x43, 0x01}, {0xF0, 0x05, 0xF7}},
                   {true, false}},
        StreamCase{"a quarter frame and a program change cut two messages",
                   {0xF0, 0x01, 0xF1, 0x12, 0x02, 0xF7, 0xF0, 0x03, 0xC0, 0x05, 0x04, 0xF7},
                   {{0xF0, 0x01}, {0xF0, 0x03}},
                   {true, true}},
        StreamCase{"a real-time byte inside does not cut, a status byte after it does",
                   {0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xB0, 0x07, 0x00, 0xF7},
                   {{0xF0, 0x01, 0x02}},
                   {true}},
        StreamCase{"an F0 inside cuts the message and starts the next",
                   {0xF0, 0x01, 0x02, 0xF0, 0x03, 0xF7},
                   {{0xF0, 0x01, 0x02}, {0xF0, 0x03, 0xF7}},
                   {true, false}},
        StreamCase{"several messages, one buffer each",
                   {0xF0, 0x01, 0xF7, 0xF8, 0xF0, 0x02, 0xF7, 0xF0, 0xF7},
                   {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}, {0xF0, 0xF7}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Every status byte but the real-time ones and the F7 cuts the message it
// comes in; nothing of what follows it up to the next F0 is kept.
TEST(SysExAssembler, EveryStatusByteInsideCutsTheMessage) {
    for (unsigned status = 0x80; status <= 0xF6; ++status) {
        if (status == 0xF0)
            continue;  // starts a message of its own: a case above
        SysExAssembler assembler;
        Buffers buffers;
        for (int i = 0; i < 2; ++i) assembler.addBuffer(buffers.make(16));
        assembler.feed(Bytes{0xF0, 0x00, 0x00, 0x10, static_cast<std::uint8_t>(status), 0x01, 0x02,
                             0xF7, 0xF0, 0x7E, 0xF7});
        const auto filled = assembler.takeFilled();
        EXPECT_EQ(contents(filled),
                  (std::vector<Bytes>{{0xF0, 0x00, 0x00, 0x10}, {0xF0, 0x7E, 0xF7}}))
            << std::hex << status;
        EXPECT_EQ(damage(filled), (std::vector<bool>{true, false})) << std::hex << status;
    }
}

TEST(SysExAssembler, MessageLongerThanABufferContinuesInTheNext) {
    SysExAssembler assembler;
    Buffers buffers;
    assembler.addBuffer(buffers.make(4));
    assembler.addBuffer(buffers.make(4));
    assembler.addBuffer(buffers.make(4));
    assembler.feed(Bytes{0xF0, 1, 2, 3, 4, 5, 6, 0xF7, 0xF0, 9, 0xF7});
    const auto filled = assembler.takeFilled();
    EXPECT_EQ(contents(filled),
              (std::vector<Bytes>{{0xF0, 1, 2, 3}, {4, 5, 6, 0xF7}, {0xF0, 9, 0xF7}}));
    for (const auto& [h, damaged] : filled) {
        EXPECT_FALSE(damaged);
        EXPECT_EQ(h->dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
        EXPECT_EQ(h->dwFlags & MHDR_PREPARED, MHDR_PREPARED);  // left to the owner
    }
}

// A message whose bytes fill a buffer exactly and that then ends with
// nothing left (a new F0, or input stopping) must not hand back the next
// buffer empty: a reader would take that empty block for an answer.
TEST(SysExAssembler, MessageEndingAfterAnExactlyFilledBufferHandsBackNoEmptyBlock) {
    for (const bool endedByStop : {false, true}) {
        SCOPED_TRACE(endedByStop ? "ended by a stop" : "ended by the next message");
        SysExAssembler assembler;
        Buffers buffers;
        assembler.addBuffer(buffers.make(4));
        assembler.addBuffer(buffers.make(4));
        assembler.feed(Bytes{0xF0, 1, 2, 3});
        EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 1, 2, 3}}));
        if (endedByStop) {
            assembler.interrupt();
            EXPECT_TRUE(assembler.takeFilled().empty());
        } else {
            assembler.feed(Bytes{0xF0, 5, 0xF7});
            EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 5, 0xF7}}));
        }
    }
}

TEST(SysExAssembler, KeepsWhatArrivesWithoutBuffersAndHandsItOverAsTheyCome) {
    SysExAssembler assembler;
    Buffers buffers;
    assembler.feed(Bytes{0xF0, 1, 0xF7, 0xF0, 2, 2, 0xF7});
    assembler.feed(Bytes{0xF0, 3});  // still arriving
    EXPECT_EQ(assembler.backlogBytes(), 9u);
    EXPECT_TRUE(assembler.takeFilled().empty());

    assembler.addBuffer(buffers.make(16));
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 1, 0xF7}}));
    assembler.addBuffer(buffers.make(16));
    assembler.addBuffer(buffers.make(16));
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 2, 2, 0xF7}}));
    assembler.feed(Bytes{3, 0xF7});
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 3, 3, 0xF7}}));
    EXPECT_EQ(assembler.backlogBytes(), 0u);
    EXPECT_EQ(assembler.droppedMessages(), 0u);
}

TEST(SysExAssembler, FullBacklogDropsWholeMessagesAndCountsThem) {
    SysExAssembler assembler(8);
    Buffers buffers;
    assembler.feed(Bytes{0xF0, 1, 2, 0xF7});           // fits: 4 bytes
    assembler.feed(Bytes{0xF0, 5, 6, 7, 8, 9, 0xF7});  // does not fit from its 5th byte
    assembler.feed(Bytes{0xF0, 0xF7});                 // fits again
    assembler.feed(Bytes{0xF0, 4, 4, 0xF7});           // full again
    EXPECT_EQ(assembler.droppedMessages(), 2u);

    for (int i = 0; i < 4; ++i) assembler.addBuffer(buffers.make(16));
    EXPECT_EQ(contents(assembler.takeFilled()),
              (std::vector<Bytes>{{0xF0, 1, 2, 0xF7}, {0xF0, 0xF7}}));
}

TEST(SysExAssembler, LongChunkWithBuffersWaitingIsNotDropped) {
    SysExAssembler assembler(8);
    Buffers buffers;
    assembler.addBuffer(buffers.make(64));
    Bytes message{0xF0};
    message.resize(40, 0x11);
    message.push_back(0xF7);
    assembler.feed(message);
    EXPECT_EQ(assembler.droppedMessages(), 0u);
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{message}));
}

TEST(SysExAssembler, ResetHandsBackEveryBufferPartFilledOrEmpty) {
    SysExAssembler assembler;
    Buffers buffers;
    assembler.addBuffer(buffers.make(8));
    assembler.addBuffer(buffers.make(8));
    assembler.addBuffer(buffers.make(8));
    assembler.feed(Bytes{0xF0, 1, 0xF7, 0xF0, 2});
    const auto back = assembler.reset();
    EXPECT_EQ(contents(back), (std::vector<Bytes>{{0xF0, 1, 0xF7}, {0xF0, 2}, {}}));
    EXPECT_EQ(assembler.heldBuffers(), 0u);
    // The rest of the interrupted message is not taken for a new one.
    assembler.addBuffer(buffers.make(8));
    assembler.feed(Bytes{3, 0xF7, 0xF0, 4, 0xF7});
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 4, 0xF7}}));
}

TEST(SysExAssembler, InterruptDeliversTheMessageSoFar) {
    SysExAssembler assembler;
    Buffers buffers;
    assembler.addBuffer(buffers.make(8));
    assembler.addBuffer(buffers.make(8));
    assembler.feed(Bytes{0xF0, 1, 2});
    assembler.interrupt();
    EXPECT_EQ(contents(assembler.takeFilled()), (std::vector<Bytes>{{0xF0, 1, 2}}));
    EXPECT_EQ(assembler.heldBuffers(), 1u);  // the empty one stays lent
}

// A loss reported while a message is being received damages that message:
// the buffers holding it from then on come back marked, those before the
// loss (already handed back) and every other message not. Between
// messages, a loss damages none.
TEST(SysExAssembler, ALossDamagesTheMessageInProgressOnly) {
    SysExAssembler assembler;
    Buffers buffers;
    for (int i = 0; i < 4; ++i) assembler.addBuffer(buffers.make(4));
    assembler.feed(Bytes{0xF0, 1, 0xF7, 0xF0, 2, 3, 4, 5});  // the second fills one buffer
    assembler.dataLost();
    assembler.feed(Bytes{6, 0xF7});
    assembler.dataLost();  // between messages
    assembler.feed(Bytes{0xF0, 7, 0xF7});
    const auto filled = assembler.takeFilled();
    EXPECT_EQ(
        contents(filled),
        (std::vector<Bytes>{{0xF0, 1, 0xF7}, {0xF0, 2, 3, 4}, {5, 6, 0xF7}, {0xF0, 7, 0xF7}}));
    EXPECT_EQ(damage(filled), (std::vector<bool>{false, false, true, false}));

    // The part already in a buffer, and the part still in the backlog.
    SysExAssembler waiting;
    Buffers more;
    waiting.addBuffer(more.make(8));
    waiting.feed(Bytes{0xF0, 1, 0xF7, 0xF0, 2});
    waiting.dataLost();
    waiting.feed(Bytes{3, 0xF7});
    EXPECT_EQ(damage(waiting.takeFilled()), (std::vector<bool>{false}));
    waiting.addBuffer(more.make(8));
    const auto late = waiting.takeFilled();
    EXPECT_EQ(contents(late), (std::vector<Bytes>{{0xF0, 2, 3, 0xF7}}));
    EXPECT_EQ(damage(late), (std::vector<bool>{true}));

    // A part-filled buffer that a reset gives back keeps its mark.
    SysExAssembler reset;
    Buffers last;
    reset.addBuffer(last.make(8));
    reset.feed(Bytes{0xF0, 1, 2});
    reset.dataLost();
    EXPECT_EQ(damage(reset.reset()), (std::vector<bool>{true}));
}

}  // namespace
}  // namespace kelvara::midi
