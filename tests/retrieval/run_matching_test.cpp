// Each reply belongs to its request: whatever else arrives while the run
// waits for a program's dump or packet (a late answer to an earlier request,
// someone else's message, a message cut at a buffer's end) is dropped, and
// costs at most the program it hits.
#include <gtest/gtest.h>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

class RunMatching : public RunFixture {
  protected:
    // Every program of the range saved byte for byte as the device sent
    // it, except `lost`; and nothing else in the folder.
    void expectSavedAsSent(int first, int last, std::set<int> lost = {}) {
        std::set<std::string> expected;
        for (int number = first; number <= last; ++number) {
            SCOPED_TRACE("program " + std::to_string(number));
            if (lost.count(number) != 0) {
                EXPECT_FALSE(std::filesystem::exists(fileOf(number)));
                continue;
            }
            EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
            expected.insert(fileOf(number).filename().string());
        }
        EXPECT_EQ(scratch.entries(), expected);
    }

    // Runs programs `first` to `last` and checks what was saved.
    retrieval::RunOutcome runAndCheck(int first, int last, std::set<int> lost = {}) {
        frontEnd.startText = std::to_string(first);
        frontEnd.endText = std::to_string(last);
        const auto outcome = run();
        EXPECT_EQ(outcome.programsSaved, static_cast<unsigned>(last - first + 1) - lost.size());
        expectSavedAsSent(first, last, std::move(lost));
        return outcome;
    }

    static int withPacket(int from) {
        while (!sim::usesUserAlgorithm(from - 1)) ++from;
        return from;
    }
    static int withoutPacket(int from) {
        while (sim::usesUserAlgorithm(from - 1)) ++from;
        return from;
    }
};

// At cable speed a late answer is still on the wire when the next program
// begins; it must not be taken for that program's answer.
TEST_F(RunMatching, LateAnswerAtCableSpeedIsTakenWithinTheReplyWait) {
    useDevice("late=6000@3");

    EXPECT_EQ(runAndCheck(1, 7).ending, Ending::Completed);
    EXPECT_EQ(count(texts::kInvalidData), 0u);
}

TEST_F(RunMatching, AnswerTooLateForItsWaitCostsItsOwnProgramOnly) {
    // The acknowledgement comes within the reply wait, the dump after it.
    useDevice("late=9950@3");

    EXPECT_EQ(runAndCheck(1, 7, {3}).ending, Ending::Completed);
    EXPECT_EQ(count(texts::kInvalidData), 1u);
}

TEST_F(RunMatching, SomeoneElsesMessageBeforeTheDumpIsDropped) {
    for (const char* speed : {"", "instant,"}) {
        SCOPED_TRACE(speed);
        useDevice(std::string(speed) + "unrelated=3");

        runAndCheck(1, 7);

        std::filesystem::remove_all(scratch.path());
        std::filesystem::create_directory(scratch.path());
        device.reset();
    }
}

// Program 55's foreign message holds 0x42 at offset 6, as a dump does.
TEST_F(RunMatching, ForeignMessageThatLooksLikeADumpIsNeverSaved) {
    useDevice("instant,unrelated=55");

    runAndCheck(54, 56);
}

// The packet of more than 64 KiB comes as a block without its F7 and then
// the rest of the message: neither is a whole message from the device.
TEST_F(RunMatching, PacketCutAtTheBufferEndIsNeverSaved) {
    const int cut = withPacket(1);
    useDevice("instant,oversize=" + std::to_string(cut));

    runAndCheck(cut, cut + 1, {cut});

    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{"Error: User alogrithm data not received."});
}

TEST_F(RunMatching, OversizePacketAfterADumpThatNeedsNoneCostsNothing) {
    const int alone = withoutPacket(1);
    useDevice("instant,oversize=" + std::to_string(alone));

    runAndCheck(alone, alone + 2);
}

// A dump for another program, with the packet that follows it, where this
// program's dump is awaited and where its packet is.
TEST_F(RunMatching, AnotherProgramsDumpAndItsPacketAreDroppedInEitherWait) {
    const int asked = withPacket(1);
    const int other = withPacket(asked + 1);
    useScriptedService();
    answerRequests([&](int program, int) {
        const Answer otherDump{1, sim::programDump(other - 1)};
        const Answer otherPacket{1, sim::algorithmPacket(other - 1)};
        std::vector<Answer> answer = modelAnswer(program);
        if (program == asked) {
            // ack, other dump, other packet, dump, other dump, other packet, packet
            answer.insert(answer.begin() + 2, {otherDump, otherPacket});
            answer.insert(answer.begin() + 1, {otherDump, otherPacket});
        }
        return answer;
    });

    runAndCheck(asked, asked + 1);
}

TEST_F(RunMatching, OnlyWhatIsNotAPacketIsDroppedInThePacketWait) {
    const int asked = withPacket(1);
    useScriptedService();
    answerRequests([&](int program, int) {
        std::vector<Answer> answer = modelAnswer(program);
        Bytes cut = sim::algorithmPacket(program - 1);
        cut.pop_back();
        // Before the packet: a message cut short, someone else's, and a dump
        // (of this very program) that a packet can never be.
        answer.insert(answer.end() - 1, {{1, cut},
                                         {1, sim::unrelatedMessage(program - 1)},
                                         {1, sim::programDump(withoutPacket(1) - 1)}});
        return answer;
    });
    frontEnd.startText = frontEnd.endText = std::to_string(asked);

    run();

    EXPECT_EQ(frontEnd.statuses.back(), texts::saved(fileOf(asked).string()));
    expectSavedAsSent(asked, asked);
}

// "No response" ends the run only when nothing at all came; something that
// was never the dump asked for is invalid data, and the run goes on.
TEST_F(RunMatching, AnythingButTheDumpWithinTheReplyWaitIsInvalidData) {
    useScriptedService();
    answerRequests([&](int program, int) {
        if (program == 1) {
            // Another program's dump, every second, for longer than the wait.
            std::vector<Answer> answer{{1, sim::acknowledgement(0)}};
            for (int i = 0; i < 8; ++i) answer.push_back({1000, sim::programDump(4)});
            return answer;
        }
        return modelAnswer(program);
    });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(frontEnd.statuses[2], texts::kInvalidData);
    const std::uint32_t waited = between(texts::retrieving(1), texts::kInvalidData);
    EXPECT_GE(waited, 5000u);
    EXPECT_LE(waited, 5010u);
    expectSavedAsSent(1, 2, {1});
}

}  // namespace
}  // namespace kelvara::test
