// A bank, several programs back to back in one file: each program goes to
// its own slot (or to the slots from --as on), other makers' messages are
// left out, and a bank with any broken program sends nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/send_summary.h"
#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

class BankSend : public SendFixture {};

// Programs 1 and 3 have no user algorithm, program 2 has one.
TEST_F(BankSend, EachProgramGoesToItsSlotFromAsOnAndComesBackByteForByte) {
    useDevice("instant");
    const Bytes other = sim::unrelatedMessage(0);
    const std::string bank =
        file("bank.syx", joined({other, sentFor(1), sentFor(2), other, sentFor(3)}));

    const SendOutcome outcome = send({bank}, 101);

    // The text after << is evaluated only when the assertion fails. That matters because front()
    // needs a box to exist, and a successful send need not have shown one.
    ASSERT_TRUE(outcome.allSent()) << frontEnd.boxes.front();
    ASSERT_EQ(outcome.files.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(outcome.files[i].program, 101u + i);
        // Every program gets its own entry in the outcome, labelled with its place in the bank:
        // the index runs from 0, the label from 1 to 3.
        EXPECT_EQ(outcome.files[i].path, sendTexts::bankProgram(bank, i + 1, 3));
    }
    EXPECT_EQ(frontEnd.statuses.front(), sendTexts::otherMakersSkipped(bank, 2));
    // Counted as programs, one by one.
    EXPECT_EQ(restore::sendSummary(outcome), "sent 3 of 3 programs");
    // The total is exactly the three programs, so no byte of the two other messages reached the
    // device.
    EXPECT_EQ(received(), sentFor(1).size() + sentFor(2).size() + sentFor(3).size());

    ScratchDirectory copies;
    const std::string to = copies.path().string() + "/";
    ASSERT_EQ(retrieve(101, 103, to).programsSaved, 3u);
    for (int number = 1; number <= 3; ++number) {
        // Only the two slot bytes may differ from what was sent. For number 2 the low byte becomes
        // 99 + 2 = 101, which is slot 102 counted from zero.
        Bytes expected = sentFor(number);
        expected[7] = 0x00;  // slots 101 to 103: bank 0, numbers 100 to 102
        expected[8] = static_cast<std::uint8_t>(99 + number);
        EXPECT_EQ(readFile(programFile(to, number, 100 + number)), expected) << number;
    }
}

TEST_F(BankSend, WithoutAsEachProgramKeepsItsOwnSlot) {
    useDevice("instant");
    const std::string bank = file("own.gsp-2101", joined({sentFor(5), sentFor(2)}));

    const SendOutcome outcome = send({bank});

    ASSERT_TRUE(outcome.allSent()) << frontEnd.boxes.front();
    ASSERT_EQ(outcome.files.size(), 2u);
    // The outcome follows the order in the file, 5 before 2, not the order of the slots.
    EXPECT_EQ(outcome.files[0].program, 5u);
    EXPECT_EQ(outcome.files[1].program, 2u);
}

// A .syx file may hold one program among other makers' messages (a
// reset before it, say): a bank of one.
TEST_F(BankSend, OneProgramAmongOtherMakersMessagesIsABankOfOne) {
    useDevice("instant");
    const Bytes reset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const std::string bank = file("one.syx", joined({reset, sentFor(2), sim::unrelatedMessage(0)}));

    const SendOutcome outcome = send({bank}, 9);

    ASSERT_TRUE(outcome.allSent()) << frontEnd.boxes.front();
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(outcome.files[0].program, 9u);
    // Both the reset before the program and the message after it count as skipped, hence 2.
    EXPECT_EQ(frontEnd.statuses.front(), sendTexts::otherMakersSkipped(bank, 2));
    EXPECT_EQ(received(), sentFor(2).size());
}

struct BrokenBank {
    // Also becomes the test's name, with every character other than a letter or digit replaced by
    // an underscore.
    std::string what;
    Bytes bytes;
    // Passed to send() as its second argument. With 0 the programs go to their own slots, which is
    // why a repeated program is an error there.
    std::uint32_t as;
    std::string problem;  // after "message N of FILE: " where it names one
};

class BrokenBanks : public BankSend, public ::testing::WithParamInterface<BrokenBank> {};

TEST_P(BrokenBanks, AreRefusedWholeBeforeAnythingIsSent) {
    useDevice("instant");
    const std::string bank = file("bank.syx", GetParam().bytes);
    // A sound file sent along with the broken bank. It must still go out, which shows that a
    // refusal covers the one file and not the whole send.
    const std::string good = file("good.gsp-2101", sentFor(4));

    const SendOutcome outcome = send({bank, good}, GetParam().as);

    std::string problem = GetParam().problem;
    const std::string marker = "FILE";
    // The bank's path is known only at run time, so the table writes FILE and the path is put in
    // here. The last case names no message and has no marker, so its text stays as it is.
    if (const auto at = problem.find(marker); at != std::string::npos) {
        problem.replace(at, marker.size(), bank);
    }
    EXPECT_EQ(frontEnd.boxes,
              std::vector<std::string>{"Error: " + sendTexts::unableToSend(bank, problem)});
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_FALSE(outcome.files[0].sent);
    EXPECT_TRUE(outcome.files[1].sent);
    // The device got exactly the good file's bytes, so not even the sound programs ahead of the
    // broken one were sent.
    EXPECT_EQ(received(), sentFor(4).size());
}

// Length of another maker's message, needed to work out the byte offset that an expected text
// names.
const std::size_t kOther = sim::unrelatedMessage(0).size();

// Message numbers count other makers' messages too, and a program with a bad or missing packet is
// named by its dump: in the second case the dump is third, after a program and a foreign message.
// Offsets count from the start of the file, so the dump request's byte 6 lies at kOther +
// sentFor(1).size() + 6. In the last case three programs from 199 would need slot 201, past the
// last one, 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenBanks,
    ::testing::Values(
        BrokenBank{"a program twice", joined({sentFor(1), sentFor(3), sentFor(1)}), 0,
                   "message 3 of FILE: " + sendTexts::programTwice(1, 1)},
        BrokenBank{"a packet missing in the middle",
                   joined({sentFor(1), sim::unrelatedMessage(0), sim::programDump(1), sentFor(3),
                           sentFor(5)}),
                   0, "message 3 of FILE: " + std::string(sendTexts::kBankPacketIsADump)},
        BrokenBank{"a packet missing at the end", joined({sentFor(1), sim::programDump(1)}), 0,
                   "message 2 of FILE: " + std::string(sendTexts::kBankPacketMissing)},
        BrokenBank{"another maker's message as a packet",
                   joined({sentFor(1), sim::programDump(1), sim::unrelatedMessage(0),
                           sim::algorithmPacket(1)}),
                   0,
                   "message 2 of FILE: " +
                       sendTexts::bankPacketNotTheDevices(
                           sentFor(1).size() + sim::programDump(1).size() + 1, 0x7D,
                           "F0 00 00 10")},
        BrokenBank{"a dump request among the programs",
                   joined({sim::unrelatedMessage(0), sentFor(1), sim::dumpRequest(1), sentFor(3)}),
                   0,
                   "message 3 of FILE: " +
                       sendTexts::bankNotADump(kOther + sentFor(1).size() + 6, 0x01, "0x42")},
        BrokenBank{"a program no slot holds",
                   [] {
                       Bytes bytes = joined({sentFor(1), sentFor(3)});
                       // The second program starts at sentFor(1).size(), and its byte 7 is the
                       // bank. The number byte stays 0x02, program 3 counted from zero, as the
                       // expected text says.
                       bytes[sentFor(1).size() + 7] = 0x05;
                       return bytes;
                   }(),
                   0,
                   "message 2 of FILE: " +
                       sendTexts::noSuchSlot({1, 200}, "bank byte 7 is 0x05, number byte 8 is 0x02")},
        BrokenBank{"--as past the last program", joined({sentFor(1), sentFor(2), sentFor(3)}), 199,
                   sendTexts::bankPastLast(3, 199, 200)}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique,
        // so two descriptions must differ in more than punctuation. The cast is needed because
        // std::isalnum is undefined for negative values.
        std::string name;
        for (char c : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace kelvara::test
