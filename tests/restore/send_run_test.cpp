// The send run on the simulated device: a round trip into other slots byte
// for byte, each message waited for and followed by the pause, Stop after the
// file in hand, and the output's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/send_plan.h"
#include "retrieval/run_texts.h"
#include "tests/restore/send_fixture.h"

namespace kelvara::test {
namespace {

using Ending = SendOutcome::Ending;

class SendRun : public SendFixture {};

// Virtual time a message needs on the cable at 320 microseconds a byte, with the added 999
// rounding up to a whole millisecond: 10 bytes take 3200 microseconds, and (3200 + 999) / 1000
// gives 4. The rounding is done per message, so the sums below add one result for each message
// instead of converting the total.
std::uint32_t cableMs(std::size_t bytes) {
    return static_cast<std::uint32_t>((bytes * 320 + 999) / 1000);
}

TEST_F(SendRun, ProgramsSentIntoOtherSlotsComeBackByteForByte) {
    useDevice("");  // cable speed, on the virtual clock
    ScratchDirectory originals;
    ScratchDirectory copies;
    const std::string from = originals.path().string() + "/";
    const std::string to = copies.path().string() + "/";
    ASSERT_EQ(retrieve(1, 10, from).programsSaved, 10u);

    // The files keep the numbers 1 to 10 in their names and dumps; the program given with each
    // request is what moves them to slots 101 to 110.
    for (int number = 1; number <= 10; ++number) {
        const std::string path = programFile(from, number).string();
        const SendOutcome outcome = send({path}, 100 + static_cast<std::uint32_t>(number));
        ASSERT_TRUE(outcome.allSent()) << number << ": " << outcome.files[0].reason;
        EXPECT_EQ(frontEnd.statuses.back(), sendTexts::sent(path, 100u + number));
    }
    ASSERT_EQ(retrieve(101, 110, to).programsSaved, 10u);

    for (int number = 1; number <= 10; ++number) {
        SCOPED_TRACE(number);
        const Bytes original = readFile(programFile(from, number));
        // Compared with the simulator's own bytes too, since two retrievals that spoiled a dump in
        // the same way would still agree with each other.
        EXPECT_EQ(original, sentFor(number));
        Bytes expected = original;
        expected[7] = 0x00;  // slots 101 to 110: bank 0, numbers 100 to 109
        expected[8] = static_cast<std::uint8_t>(99 + number);
        // The copy is named after the same program but carries the new slot, so the lookup takes
        // both the original number and 100 + number.
        EXPECT_EQ(readFile(programFile(to, number, 100 + number)), expected);
    }
    EXPECT_EQ(copies.entries().size(), 10u);
}

TEST_F(SendRun, EachMessageIsWaitedForUntilItHasGoneOutThenThePauseFollows) {
    useDevice("");
    const Bytes dump = sim::programDump(1);  // program 2: dump and packet
    const Bytes packet = sim::algorithmPacket(1);
    Bytes content = dump;
    content.insert(content.end(), packet.begin(), packet.end());
    const std::string path = file("two messages.gsp-2101", content);

    const std::uint32_t start = clock->now();
    // With no slot given, the program goes to the number its dump carries: index 1 in the
    // simulator, 2 in the status texts.
    ASSERT_TRUE(send({path}).allSent());
    // The pause between the two; none after the last message.
    EXPECT_EQ(frontEnd.between(sendTexts::sending(path, 2), sendTexts::sent(path, 2)),
              cableMs(dump.size()) + 150 + cableMs(packet.size()));
    // The clock moved by the same amount over the whole call, so confirming, opening and closing
    // cost no virtual time and no pause hides outside the two statuses.
    EXPECT_EQ(clock->now() - start, cableMs(dump.size()) + 150 + cableMs(packet.size()));
    // The list is exact: one pump before the file and one after it, none during the 150 ms between
    // its two messages. The stop test below counts on these positions.
    EXPECT_EQ(frontEnd.events,
              (std::vector<std::string>{"confirm 1", "ports opened", "active 1", "progress 0/1",
                                        "pump", "progress 1/1", "pump", "active 0"}));
    EXPECT_EQ(sim->deviceNotes().size(), 1u);

    // between() searches from the front and the second send sets the same two texts, so the old
    // entries would be measured again. Both lists are emptied together because a status and its
    // time share an index.
    frontEnd.statuses.clear();
    frontEnd.statusTimes.clear();
    ASSERT_TRUE(send({path}, 0, 0).allSent());
    EXPECT_EQ(frontEnd.between(sendTexts::sending(path, 2), sendTexts::sent(path, 2)),
              cableMs(dump.size()) + cableMs(packet.size()));
}

TEST_F(SendRun, StopEndsTheSendAfterTheFileInHand) {
    useDevice("instant");
    const std::vector<std::string> files{file("one.gsp-2101", sentFor(1)),
                                         file("two.gsp-2101", sentFor(2)),
                                         file("three.gsp-2101", sentFor(3))};
    // Pump 1 comes before the first file and pump 2 after it, so raising the flag at 2 catches the
    // run with one file sent and two still to go.
    frontEnd.onPump = [](unsigned pumps) {
        if (pumps == 2)  // after the first file
            g_stopRequested = 1;
    };

    const SendOutcome outcome = send(files, 42);

    EXPECT_EQ(outcome.ending, Ending::Stopped);
    // The stop text names the last file that went out, and no sending text for the second file may
    // come before it.
    EXPECT_EQ(frontEnd.statuses, (std::vector<std::string>{sendTexts::sending(files[0], 42),
                                                           sendTexts::sent(files[0], 42),
                                                           sendTexts::stopped(files[0])}));
    ASSERT_EQ(outcome.files.size(), 3u);
    EXPECT_TRUE(outcome.files[0].sent);
    EXPECT_EQ(outcome.files[1].reason, sendTexts::kNotSentStopped);
    EXPECT_EQ(outcome.files[2].reason, sendTexts::kNotSentStopped);
    // The device heard the first file and nothing of the others.
    EXPECT_EQ(received(), sentFor(1).size());
    EXPECT_EQ(sim->deviceNotes().size(), 1u);
}

// A stop that came while the files were read or the output opened (a
// signal is seen at the first pump) sends nothing.
TEST_F(SendRun, AStopBeforeTheFirstFileSendsNothing) {
    useDevice("instant");
    const std::vector<std::string> files{file("one.gsp-2101", sentFor(1)),
                                         file("two.gsp-2101", sentFor(2))};
    // With no condition on the count, the flag is up from the very first pump, which precedes the
    // first file.
    frontEnd.onPump = [](unsigned) { g_stopRequested = 1; };

    const SendOutcome outcome = send(files);

    EXPECT_EQ(outcome.ending, Ending::Stopped);
    // This text names the first file that did not go, where the one in the test above names the
    // last that did.
    EXPECT_EQ(frontEnd.statuses, std::vector<std::string>{sendTexts::stoppedBefore(files[0])});
    EXPECT_EQ(outcome.files[0].reason, sendTexts::kNotSentStopped);
    EXPECT_EQ(outcome.files[1].reason, sendTexts::kNotSentStopped);
    EXPECT_EQ(received(), 0u);
    // The run reports its end on this path too, although it sent nothing.
    EXPECT_EQ(frontEnd.events.back(), "active 0");
}

// A long pause between files ends at Stop, within a slice of it.
TEST_F(SendRun, StopEndsTheLongPauseBeforeTheNextFile) {
    useDevice("instant");
    const std::vector<std::string> files{file("one.gsp-2101", sentFor(1)),
                                         file("two.gsp-2101", sentFor(3))};
    const std::uint32_t start = clock->now();
    // Raises the flag at the first pump that finds 1000 virtual ms gone, early in the 20000 ms
    // pause. This needs a pause that pumps while it waits: if it pumped only at its end, the flag
    // would go up at 20000 and the upper bound below would fail.
    frontEnd.onPump = [&](unsigned) {
        if (clock->now() - start >= 1000)
            g_stopRequested = 1;
    };

    const SendOutcome outcome = send(files, 0, 20000);

    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(frontEnd.statuses.back(), sendTexts::stopped(files[0]));
    EXPECT_TRUE(outcome.files[0].sent);
    EXPECT_EQ(outcome.files[1].reason, sendTexts::kNotSentStopped);
    EXPECT_GE(clock->now() - start, 1000u);
    // The stop may take effect up to 50 ms after the flag is due, so longer waits between two
    // pumps of the pause would break this bound.
    EXPECT_LE(clock->now() - start, 1050u);
    EXPECT_EQ(received(), sentFor(1).size());
}

TEST_F(SendRun, TheLongestMessageAFileMayHoldGoesOutWholeAndComesBack) {
    useDevice("instant");
    Bytes content = sim::programDump(1);  // calls for a packet
    const Bytes packet = sim::algorithmPacket(1, 65535);
    content.insert(content.end(), packet.begin(), packet.end());
    const std::string path = file("long.gsp-2101", content);

    ASSERT_TRUE(send({path}, 150).allSent());
    ScratchDirectory back;
    ASSERT_EQ(retrieve(150, 150, back.path().string() + "/").programsSaved, 1u);

    Bytes expected = content;
    // Slots count from 1 and the two bytes from 0, so 149 is split into 1 * 128 + 21. Everything
    // else, the packet included, has to come back unchanged.
    expected[7] = 0x01;  // program 150: bank 1, number 21
    expected[8] = 21;
    EXPECT_EQ(readFile(programFile(back.path().string() + "/", 2, 150)), expected);
}

TEST_F(SendRun, TheConfirmationNamesEachProgramAndItsSlotAndADeclineSendsNothing) {
    useDevice("instant");
    const std::vector<std::string> files{file("a.gsp-2101", sentFor(1)),
                                         file("b.gsp-2101", sentFor(2))};
    frontEnd.answerConfirm = false;

    const SendOutcome outcome = send(files);

    ASSERT_EQ(frontEnd.confirmed.size(), 2u);
    // The double space belongs to the stored name and must survive into the question.
    EXPECT_EQ(restore::confirmationText(frontEnd.confirmed),
              "This replaces 2 programs on the device: 1 Grand Hall, 2 Plate  Shimmer");
    EXPECT_EQ(outcome.ending, Ending::Declined);
    EXPECT_EQ(outcome.files[1].reason, sendTexts::kNotSentDeclined);
    // The question comes before the rest of the run: after a decline no port is opened, the run
    // never turns active and nothing is pumped.
    EXPECT_EQ(frontEnd.events, std::vector<std::string>{"confirm 2"});
    EXPECT_EQ(received(), 0u);

    // With --as, every file goes to the one slot, which counts once.
    restore::FilePlan first = restore::planFile(device::gsp2101::model(), files[0], 7);
    restore::FilePlan second = restore::planFile(device::gsp2101::model(), files[1], 7);
    // The count and its singular follow the distinct slots, while both programs are still listed
    // by name.
    EXPECT_EQ(restore::confirmationText({first.programs[0], second.programs[0]}),
              "This replaces 1 program on the device: 7 Grand Hall, 7 Plate  Shimmer");
}

TEST_F(SendRun, AnOutputThatCannotOpenSendsNothing) {
    useScriptedService();
    scripted->refuse("midiOutOpen");
    const std::string path = file("a.gsp-2101", sentFor(1));

    const SendOutcome outcome = send({path});

    EXPECT_EQ(outcome.ending, Ending::OutputOpenFailed);
    // The text comes from the retrieval's set, so new wording there changes this box as well.
    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{std::string("Error: ") +
                                                       retrieval::texts::kOutputOpenFailed});
    EXPECT_EQ(outcome.files[0].reason, sendTexts::kNotSentNoOutput);
    EXPECT_TRUE(scripted->sentMessages().empty());
}

TEST_F(SendRun, AnOutputThatNeverFinishesAMessageEndsTheSend) {
    useScriptedService();
    // The service accepts the message but withholds its completion, so the run waits until its own
    // limit is over.
    scripted->holdDone(true);
    const std::vector<std::string> files{file("a.gsp-2101", sentFor(1)),
                                         file("b.gsp-2101", sentFor(3))};
    // Released only once the send has given up on it, while the port closes.
    clock->schedule(6000, [this] { scripted->releaseDone(); });

    const SendOutcome outcome = send(files);

    EXPECT_EQ(outcome.ending, Ending::OutputFailed);
    ASSERT_EQ(frontEnd.boxes.size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test; the limit
    // named after "within" is left open.
    EXPECT_EQ(frontEnd.boxes[0].rfind(
                  "Error: The MIDI output did not finish sending " + files[0] + " within ", 0),
              0u)
        << frontEnd.boxes[0];
    EXPECT_FALSE(outcome.files[0].sent);
    EXPECT_EQ(outcome.files[1].reason, sendTexts::kNotSentAfterFailure);
    EXPECT_EQ(scripted->sentMessages().size(), 1u);
    // A header that is still queued cannot be unprepared, so the count reaches zero only because
    // the release at 6000 ms lets the closing port give it back.
    EXPECT_EQ(scripted->preparedHeaders(), 0u);
}

}  // namespace
}  // namespace kelvara::test
