// The simulated device: what it answers, how its options read, and how its
// cable times the bytes.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "device/gsp2101/simulated/device_model.h"
#include "platform/midi/drivers/sim/cable.h"

namespace kelvara::sim {
namespace {

// Takes one character from every second byte, starting at offset 12, up to 0x0D or the end of the
// dump. The bytes between are stepped over, so a 0x0D there would not end the name.
std::string nameIn(const Bytes& dump) {
    std::string name;
    for (std::size_t at = 12; at < dump.size() && dump[at] != 0x0D; at += 2) {
        name += static_cast<char>(dump[at]);
    }
    return name;
}

// Asks a fresh device, so a fault meant for the first answer strikes on each call. Keeps just the
// bytes of the replies; tests of delays or losses call receive themselves.
std::vector<Bytes> answer(const std::string& options, int programNumber) {
    std::string error;
    const auto parsed = parseSimOptions(options, &error);
    EXPECT_TRUE(parsed) << error;
    DeviceModel model(*parsed);
    std::vector<Bytes> out;
    for (auto& reply : model.receive(dumpRequest(programNumber))) out.push_back(reply.bytes);
    return out;
}

TEST(SimProgramBank, DumpsCarryTheirProgramAndNameWhereTheReaderLooks) {
    std::set<std::string> names;
    int userAlgorithms = 0;
    for (int index = 0; index < kProgramCount; ++index) {
        const Bytes dump = programDump(index);
        ASSERT_GE(dump.size(), 200u);
        EXPECT_EQ(dump.front(), 0xF0);
        EXPECT_EQ(dump.back(), 0xF7);
        EXPECT_EQ(dump[6], 0x42);
        // The index is split into a bank and 7 bits, as a data byte stays below 0x80: index 200 is
        // sent as 1 and 72.
        EXPECT_EQ(dump[7], index >> 7);
        EXPECT_EQ(dump[8], index & 0x7F);
        EXPECT_EQ(dump[10], algorithmByte(index));
        // A value below 0x40 in byte 10 marks a user algorithm, the kind that needs a packet.
        EXPECT_EQ(dump[10] < 0x40, usesUserAlgorithm(index));
        EXPECT_EQ(nameIn(dump), programName(index));
        EXPECT_EQ((12 + 2 * programName(index).size()) % 2, 0u);  // 0x0D at an even offset
        // Only data bytes inside, the name included: what the device
        // sends must be sendable back to it.
        for (std::size_t at = 1; at + 1 < dump.size(); ++at) {
            EXPECT_LT(dump[at], 0x80);
        }
        names.insert(programName(index));
        userAlgorithms += usesUserAlgorithm(index) ? 1 : 0;
        const Bytes packet = algorithmPacket(index);
        EXPECT_GE(packet.size(), 2048u);
        EXPECT_EQ(packet.back(), 0xF7);
    }
    EXPECT_GT(names.size(), 100u);
    EXPECT_GT(userAlgorithms, 50);
    EXPECT_LT(userAlgorithms, 200);
    // The set shows only that each name occurs, as names may repeat in the bank. Among these are
    // an empty name and names with path separators, a colon, outer blanks and a double blank.
    for (const std::string special : {"", "Back\\Slap", "In/Out Delay", "Mix: Wide", "Cafe Room",
                                      " Edge Lead ", "Plate  Shimmer"}) {
        EXPECT_EQ(names.count(special), 1u) << special;
    }
}

TEST(SimDeviceModel, AnswersAcknowledgementDumpAndPacketWhenTheDumpCallsForOne) {
    // Program 2 uses a user algorithm, program 1 does not; 129 is in the upper bank.
    EXPECT_EQ(answer("", 1), (std::vector<Bytes>{acknowledgement(0), programDump(0)}));
    EXPECT_EQ(answer("", 2),
              (std::vector<Bytes>{acknowledgement(1), programDump(1), algorithmPacket(1)}));
    EXPECT_EQ(answer("", 129)[1], programDump(128));
    // Byte 6 is 0x42 in a dump, so an acknowledgement must differ there to be told apart.
    EXPECT_NE(acknowledgement(0)[6], 0x42);

    // Only a request of exactly the right shape is answered, in any chunking.
    DeviceModel model({});
    // A whole message that is no request, then a note on: the request after them must still be
    // found.
    Bytes noise{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x02, 0x00, 0x00, 0xF7, 0x90, 0x40, 0x40};
    EXPECT_TRUE(model.receive(noise).empty());
    const Bytes r = dumpRequest(4);  // no user algorithm
    EXPECT_TRUE(model.receive(std::span(r).first(4)).empty());
    EXPECT_EQ(model.receive(std::span(r).subspan(4)).size(), 2u);
    EXPECT_EQ(model.bytesReceived(), noise.size() + r.size());
}

// The program is counted from 1, and the replies are compared in order; an empty list stands for
// silence.
struct MisbehaviourCase {
    std::string options;
    int program;
    std::vector<Bytes> expected;
};

class Misbehaviours : public testing::TestWithParam<MisbehaviourCase> {};

TEST_P(Misbehaviours, Answer) {
    EXPECT_EQ(answer(GetParam().options, GetParam().program), GetParam().expected)
        << GetParam().options;
}

// Options and requests count programs from 1, while the builders of the expected messages take an
// index from 0: program 2 is programDump(1). In an option 1-3 is a range and takes in program 2,
// while 3+7 lists two programs and does not. Program 1 calls for no packet, yet oversize sends it
// one. Cases are named by index because a test name cannot hold signs such as = or -.
INSTANTIATE_TEST_SUITE_P(
    Options, Misbehaviours,
    testing::Values(MisbehaviourCase{"silent", 2, {}},
                    MisbehaviourCase{"silent-from=5", 4, {acknowledgement(3), programDump(3)}},
                    MisbehaviourCase{"silent-from=5", 200, {}},
                    MisbehaviourCase{"single-block=2", 2, {programDump(1)}},
                    MisbehaviourCase{"not-dump", 1, {acknowledgement(0), notADump(0)}},
                    MisbehaviourCase{"no-packet=1-3", 2, {acknowledgement(1), programDump(1)}},
                    MisbehaviourCase{"no-packet=3+7",
                                     2,
                                     {acknowledgement(1), programDump(1), algorithmPacket(1)}},
                    MisbehaviourCase{"unrelated=1",
                                     1,
                                     {acknowledgement(0), unrelatedMessage(0), programDump(0)}},
                    MisbehaviourCase{
                        "oversize=1",
                        1,
                        {acknowledgement(0), programDump(0), algorithmPacket(0, kOversizeLength)}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SimDeviceModel, LateAnswersWaitBeforeTheirFirstMessage) {
    // The delay is in milliseconds and sits on the first reply alone; the one behind it simply
    // follows.
    DeviceModel model(*parseSimOptions("late=6000@7", nullptr));
    const auto late = model.receive(dumpRequest(7));
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].delayMs, 6000u);
    EXPECT_EQ(late[1].delayMs, 0u);
    EXPECT_EQ(model.receive(dumpRequest(8))[0].delayMs, 0u);
    EXPECT_EQ(algorithmPacket(0, kOversizeLength).size(), kOversizeLength);
}

// lose: the first answer for the program loses bytes from the middle of its
// dump, and says where; a second request for it is answered whole.
TEST(SimDeviceModel, ALostAnswerHasAHoleInItsDumpTheFirstTimeOnly) {
    DeviceModel model(*parseSimOptions("lose=2+4", nullptr));
    const auto first = model.receive(dumpRequest(2));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].bytes, acknowledgement(1));
    EXPECT_FALSE(first[0].lossAt);
    const Bytes whole = programDump(1);
    const Bytes& holed = first[1].bytes;
    ASSERT_TRUE(first[1].lossAt);
    const std::size_t at = *first[1].lossAt;
    ASSERT_LT(holed.size(), whole.size());
    ASSERT_GT(at, 0u);
    // Up to the offset the bytes are the original's, and so are the last ten, F7 included, so the
    // gap lies inside the dump.
    EXPECT_EQ(Bytes(holed.begin(), holed.begin() + static_cast<std::ptrdiff_t>(at)),
              Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at)));
    EXPECT_EQ(Bytes(holed.end() - 10, holed.end()), Bytes(whole.end() - 10, whole.end()));
    EXPECT_EQ(first[2].bytes, algorithmPacket(1));

    const auto again = model.receive(dumpRequest(2));
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].bytes, whole);
    EXPECT_FALSE(again[1].lossAt);
    EXPECT_FALSE(model.receive(dumpRequest(3))[1].lossAt);
    // The first time is counted for each program by itself: 2 being used up leaves 4 still to lose
    // bytes.
    EXPECT_TRUE(model.receive(dumpRequest(4))[1].lossAt);

    // The cable cuts the answer where the bytes went.
    Cable cable(true);
    cable.enqueue(0, {first[1]});
    // The size limit is set high enough to cause no cut, which leaves only the one at the loss.
    const auto chunks = cable.take(0, 1 << 20);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes.size(), at);
    EXPECT_TRUE(chunks[0].lossAfter);
    EXPECT_FALSE(chunks[1].lossAfter);
}

TEST(SimDeviceModel, RandomFaultsRepeatWithTheSeed) {
    auto run = [](const std::string& options) {
        DeviceModel model(*parseSimOptions(options, nullptr));
        std::vector<std::size_t> shape;
        for (int n = 1; n <= 60; ++n) {
            const auto replies = model.receive(dumpRequest(n));
            // Packs the reply count and the first delay into one number: two replies with the
            // first 6000 ms late give 206000, and silence gives 0. Changed bytes do not show in
            // it.
            shape.push_back(replies.size() * 100000 + (replies.empty() ? 0 : replies[0].delayMs));
        }
        return shape;
    };
    EXPECT_EQ(run("seed=42,faults=0.3"), run("seed=42,faults=0.3"));
    EXPECT_NE(run("seed=42,faults=0.3"), run("seed=43,faults=0.3"));
    EXPECT_NE(run("seed=42,faults=0.3"), run(""));
    EXPECT_EQ(run("seed=42,faults=0"), run(""));
}

// Moves a dump to another slot by rewriting its two number bytes: index 128 becomes 1 and 0. Name
// and algorithm byte stay, so the copy still needs a packet if its source did.
Bytes renumbered(Bytes dump, int index) {
    dump[7] = static_cast<std::uint8_t>(index >> 7);
    dump[8] = static_cast<std::uint8_t>(index & 0x7F);
    return dump;
}

// Unlike answer, asks the model it is given, so whatever that has stored or already spoiled
// counts.
std::vector<Bytes> answers(DeviceModel& model, int programNumber) {
    std::vector<Bytes> out;
    for (auto& reply : model.receive(dumpRequest(programNumber))) out.push_back(reply.bytes);
    return out;
}

// flip: the first answer for the program has one byte of its dump changed,
// with nothing to show it (no loss, same length, same program and name); a
// later request for it is answered right. bad-store: a dump received for
// the slot is kept with one byte changed.
TEST(SimDeviceModel, FlipChangesOneByteOfTheFirstAnswerAndBadStoreOfWhatIsStored) {
    DeviceModel model(*parseSimOptions("flip=2,bad-store=101", nullptr));
    const Bytes right = programDump(1);
    const auto first = model.receive(dumpRequest(2));
    ASSERT_EQ(first.size(), 3u);
    const Bytes& changed = first[1].bytes;
    EXPECT_FALSE(first[1].lossAt);
    ASSERT_EQ(changed.size(), right.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < right.size(); ++i) differing += changed[i] != right[i];
    EXPECT_EQ(differing, 1u);
    EXPECT_EQ(nameIn(changed), nameIn(right));
    // These 11 bytes hold the program number and the algorithm byte; left as they are, they still
    // call for the packet.
    EXPECT_EQ(Bytes(changed.begin(), changed.begin() + 11),
              Bytes(right.begin(), right.begin() + 11));
    EXPECT_EQ(first[2].bytes, algorithmPacket(1));
    EXPECT_EQ(answers(model, 2)[1], right);
    EXPECT_EQ(answers(model, 3)[1], programDump(2));

    // Program 1's dump needs no packet, so it is stored at once. Index 100 is slot 101.
    const Bytes sent = renumbered(programDump(0), 100);
    model.receive(sent);
    const Bytes kept = answers(model, 101)[1];
    ASSERT_EQ(kept.size(), sent.size());
    EXPECT_NE(kept, sent);
    // The changed byte follows from the dump alone, so the expected copy can be computed from what
    // was sent.
    EXPECT_EQ(withOneByteChanged(sent), kept);
    model.receive(renumbered(programDump(0), 101));
    EXPECT_EQ(answers(model, 102)[1], renumbered(programDump(0), 101));
}

// splice: another sender's note on in the middle of the dump of the first
// answer, as a second connection to the receiving port merges it in; a
// later request is answered whole. splice-every: in every answer.
TEST(SimDeviceModel, SpliceCutsAnotherSendersNoteIntoTheDump) {
    DeviceModel model(*parseSimOptions("splice=1,splice-every=3", nullptr));
    for (const int program : {1, 3}) {
        SCOPED_TRACE(program);
        const Bytes right = programDump(program - 1);
        const Bytes cut = answers(model, program)[1];
        Bytes expected = right;
        // The three bytes go in at half the size and replace nothing, so the dump grows by 3.
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(right.size() / 2),
                        {0x90, 0x3C, 0x40});
        EXPECT_EQ(cut, expected);
        EXPECT_EQ(answers(model, program)[1], program == 1 ? right : expected);
    }
    EXPECT_EQ(answers(model, 2)[1], programDump(1));
}

TEST(SimDeviceModel, StoresTheDumpsItReceivesAndAnswersWithThemFromThenOn) {
    DeviceModel model({});
    // Program 1's dump (no user algorithm) into slot 101, in two pieces.
    const Bytes plain = renumbered(programDump(0), 100);
    // A dump draws no reply, whether half or whole; that it was kept shows in the notes.
    EXPECT_TRUE(model.receive(std::span(plain).first(5)).empty());
    EXPECT_TRUE(model.receive(std::span(plain).subspan(5)).empty());
    EXPECT_EQ(model.takeNotes(), std::vector<std::string>{"stored program 101: dump of " +
                                                          std::to_string(plain.size()) + " bytes"});
    EXPECT_EQ(answers(model, 101), (std::vector<Bytes>{acknowledgement(100), plain}));

    // Program 2's (a user algorithm) into slot 129: stored once its packet came.
    const Bytes withPacket = renumbered(programDump(1), 128);
    model.receive(withPacket);
    EXPECT_FALSE(model.memory().received(128));
    model.receive(algorithmPacket(1));
    EXPECT_TRUE(model.memory().received(128));
    EXPECT_EQ(answers(model, 129),
              (std::vector<Bytes>{acknowledgement(128), withPacket, algorithmPacket(1)}));

    // A dump without a packet over a program that had one: the packet goes too.
    const Bytes overTwo = renumbered(programDump(0), 1);
    model.receive(overTwo);
    EXPECT_EQ(answers(model, 2), (std::vector<Bytes>{acknowledgement(1), overTwo}));
    // The options still apply to what was stored.
    DeviceModel quiet(*parseSimOptions("no-packet=129", nullptr));
    // Both are sent, as the dump waits for its packet; the option then leaves the packet out of
    // the answer.
    quiet.receive(withPacket);
    quiet.receive(algorithmPacket(1));
    EXPECT_EQ(answers(quiet, 129), (std::vector<Bytes>{acknowledgement(128), withPacket}));

    EXPECT_EQ(answers(model, 1), (std::vector<Bytes>{acknowledgement(0), programDump(0)}));
}

struct UntakeableCase {
    std::string what;
    std::vector<Bytes> messages;     // sent one after the other
    std::vector<std::string> notes;  // a phrase of each note, in order
};

class Untakeable : public testing::TestWithParam<UntakeableCase> {};

// Each is noted and ignored: no slot changes, and a request that follows is
// answered as before.
TEST_P(Untakeable, IsNotedAndIgnored) {
    DeviceModel model({});
    for (const Bytes& message : GetParam().messages) model.receive(message);
    const auto notes = model.takeNotes();
    ASSERT_EQ(notes.size(), GetParam().notes.size()) << testing::PrintToString(notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // With position 0, rfind can match only at the start, so this is a starts-with test.
        EXPECT_EQ(notes[i].rfind("ignored: ", 0), 0u) << notes[i];
        EXPECT_NE(notes[i].find(GetParam().notes[i]), std::string::npos) << notes[i];
    }
    for (int index = 0; index < kProgramCount; ++index) {
        EXPECT_FALSE(model.memory().received(index)) << index;
    }
    // Asked last, it also shows that no half-read message or awaited packet is left to disturb the
    // next request.
    EXPECT_EQ(answers(model, 3), (std::vector<Bytes>{acknowledgement(2), programDump(2)}));
}

// Writes 0x90 over a byte inside: a status byte such as this ends a system exclusive message
// before its F7. The offset must lie within the message.
Bytes withStatusByteAt(Bytes message, std::size_t at) {
    message[at] = 0x90;
    return message;
}

// Leaves the message open, so it takes the next F0 to show that it was cut.
Bytes withoutF7(Bytes message) {
    message.pop_back();
    return message;
}

// Program 2's dump, readdressed to program 101. It still names a user algorithm, so the model
// holds it back until a packet arrives.
const Bytes kNeedsPacket = renumbered(programDump(1), 100);

// Three cases end in a request for program 9, which makes the model give up the dump still waiting
// for its packet. A cut packet draws its own note but leaves the dump waiting, hence two notes. In
// the last case the second dump displaces the first, for 101, and is itself given up, for 102.
INSTANTIATE_TEST_SUITE_P(
    Messages, Untakeable,
    testing::Values(
        UntakeableCase{"another maker's", {unrelatedMessage(0)}, {"neither a dump request nor"}},
        UntakeableCase{"an answer of a device", {acknowledgement(4)}, {"neither a dump request"}},
        UntakeableCase{"a dump of no program",
                       {[] {
                           Bytes dump = programDump(0);
                           // Bank 2 with number 0 would be index 256, for which there is no
                           // program.
                           dump[7] = 0x02;
                           return dump;
                       }()},
                       {"for bank 02 number 00, no such program"}},
        UntakeableCase{"a dump too short",
                       {{0xF0, 0x00, 0x00, 0x10, 0x00, 0x41, 0x42, 0x00, 0x00, 0xF7}},
                       {"(10 bytes), too short"}},
        UntakeableCase{"a dump cut by a status byte",
                       {withStatusByteAt(programDump(0), 30)},
                       {"cut short by the status byte 90"}},
        UntakeableCase{"a dump with no F7",
                       {withoutF7(programDump(0)), unrelatedMessage(1)},
                       {"no F7 before the next F0", "neither a dump request"}},
        UntakeableCase{"a dump whose packet a request pre-empts",
                       {kNeedsPacket, dumpRequest(9)},
                       {"program 101: a dump request came before its user-algorithm packet"}},
        UntakeableCase{"a dump whose packet is cut short",
                       {kNeedsPacket, withStatusByteAt(algorithmPacket(1), 20), dumpRequest(9)},
                       {"cut short by the status byte 90", "program 101: a dump request came"}},
        UntakeableCase{"a dump followed by a dump in place of its packet",
                       {kNeedsPacket, renumbered(programDump(1), 101), dumpRequest(9)},
                       {"program 101: another program dump came in place of",
                        "program 102: a dump request came before"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SimOptions, RejectsWhatItCannotRead) {
    // Programs count from 1, so 0 is refused, and 3- and 9-3 are no ranges. The value of faults
    // has to be plain decimal: nan, inf, 0x1 and 1e-1 are refused, though C's strtod would read
    // them.
    for (const char* bad : {"loud",       "instant=1",     "silent=0",   "silent=3-",
                            "silent=9-3", "no-packet=257", "late=abc",   "late=10@x",
                            "faults=2",   "faults=",       "faults=nan", "faults=0x1",
                            "faults=inf", "faults=1e-1",   "seed=-1",    "silent-from=0",
                            "lose=0",     "chatter=0",     "chatter=x",  "splice=0"}) {
        std::string error;
        EXPECT_FALSE(parseSimOptions(bad, &error)) << bad;
        // The error has to name the option; its first four characters, such as late or seed, are
        // what is looked for.
        EXPECT_NE(error.find(std::string(bad).substr(0, 4)), std::string::npos) << error;
    }
    EXPECT_TRUE(parseSimOptions("instant,silent-from=5,no-packet=3,late=6000@7,seed=42,faults=0.2",
                                nullptr));
    EXPECT_TRUE(parseSimOptions("", nullptr));
}

// A MIDI byte is 10 bits at 31250 baud, hence 320 us. The caller passes the time in, so the test
// never has to wait.
TEST(SimCable, CrossesAtCableSpeedOneMessageAfterAnother) {
    Cable cable(false);
    cable.enqueue(0, {{0, Bytes(10, 0x01)}, {0, Bytes(5, 0x02)}});
    cable.enqueue(0, {{1, {0x03}}});  // due 1 ms from now, but behind the others

    // A byte is handed over only once it has fully crossed: at 319 us there is none.
    EXPECT_TRUE(cable.take(319, 100).empty());
    ASSERT_EQ(cable.take(320, 100).size(), 1u);      // the first byte: 320 us
    // Times count from the start, not from the last take. A chunk ends with its message: the 9
    // bytes left of the first, then the 5 of the second.
    const auto rest = cable.take(3200 + 1600, 100);  // 15 bytes: 4.8 ms
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].bytes.size(), 9u);
    EXPECT_TRUE(rest[0].endsMessage);
    EXPECT_EQ(rest[0].crossedUs, 3200u);  // each chunk: when its last byte is over
    EXPECT_EQ(rest[1].bytes, Bytes(5, 0x02));
    EXPECT_EQ(rest[1].crossedUs, 4800u);
    // The last message's 1 ms is long over, so it starts when the line falls free at 4800 and has
    // crossed 320 later.
    EXPECT_EQ(cable.nextDueUs(), 4800u + 320u);
    EXPECT_EQ(cable.take(5120, 100).size(), 1u);
    EXPECT_EQ(cable.bytesSent(), 16u);
    EXPECT_FALSE(cable.nextDueUs());
}

TEST(SimCable, InstantCutsIntoChunksThatNeverStartWithAHighByte) {
    Cable cable(true);
    Bytes message{0xF0, 1, 2, 3, 0xE9, 0xE9, 5, 6, 7, 0xF7};
    cable.enqueue(0, {{0, message}, {2, {0xF0, 0xF7}}});
    const auto chunks = cable.take(0, 4);
    ASSERT_EQ(chunks.size(), 2u);
    // A cut at the limit of 4 would start the next chunk with 0xE9, so it moves on past both such
    // bytes and this chunk gets 6.
    EXPECT_EQ(chunks[0].bytes, (Bytes{0xF0, 1, 2, 3, 0xE9, 0xE9}));
    EXPECT_FALSE(chunks[0].endsMessage);
    EXPECT_EQ(chunks[1].bytes, (Bytes{5, 6, 7, 0xF7}));
    EXPECT_TRUE(chunks[1].endsMessage);
    // An instant cable drops the time per byte but keeps a reply's own delay.
    EXPECT_EQ(cable.nextDueUs(), 2000u);  // the late one waits its 2 ms
    ASSERT_EQ(cable.take(2000, 4).size(), 1u);
}

}  // namespace
}  // namespace kelvara::sim
