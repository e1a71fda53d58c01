// A verified run: each program is asked for twice and saved only when both
// answers agree byte for byte; a third answer decides when they differ.
#include <gtest/gtest.h>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

using RunVerify = RunFixture;

// Requests that reached the simulated device: each one is 10 bytes.
std::uint64_t requestsTo(const midi::SimDriver& sim) {
    return sim.traffic().received / 10;
}

// A byte that changed on the way, with nothing to show it: without
// --verify the damaged answer is saved as it came (the dump has no
// checksum); with it, the third answer outvotes the first.
TEST_F(RunVerify, AChangedByteIsSavedWithoutVerifyAndOutvotedWithIt) {
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verified" : "not verified");
        device.reset();               // a fresh device each time, its first answer changed again
        useDevice("instant,flip=2");  // program 2 has a packet
        frontEnd.statuses.clear();
        frontEnd.verify = verify;
        frontEnd.endText = "3";

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        EXPECT_EQ(outcome.programsSaved, 3u);
        EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
        EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
        if (!verify) {
            EXPECT_NE(readFile(fileOf(2)), sentFor(2));
            EXPECT_EQ(readFile(fileOf(2)).size(), sentFor(2).size());
            EXPECT_EQ(requestsTo(*sim), 3u);
            continue;
        }
        EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
        EXPECT_EQ(requestsTo(*sim), 2u + 3u + 2u);
        EXPECT_EQ(count(texts::verifying(2)), 1u);
        EXPECT_EQ(count(texts::askingAThirdTime(2)), 1u);
        EXPECT_EQ(count(texts::askingAThirdTime(1)), 0u);
        EXPECT_EQ(count(texts::savedVerified(fileOf(1).string(), 2, 2)), 1u);
        EXPECT_EQ(count(texts::savedVerified(fileOf(2).string(), 2, 3)), 1u);
        EXPECT_TRUE(frontEnd.boxes.empty());
    }
}

// Another sender's note inside the first answer: the answer is cut, taken
// as lost, and asked for again; it is no reading, so the next two agree.
TEST_F(RunVerify, AnAnswerCutByAnotherSendersNoteIsNoReading) {
    useDevice("instant,splice=2");
    frontEnd.verify = true;
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 3u);
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
    EXPECT_EQ(count(texts::retrying(2)), 1u);
    EXPECT_EQ(count(texts::askingAThirdTime(2)), 0u);
    EXPECT_EQ(count(texts::savedVerified(fileOf(2).string(), 2, 2)), 1u);
}

class RunVerifyScripted : public RunFixture {
  protected:
    RunVerifyScripted() {
        useScriptedService();
        frontEnd.verify = true;
    }
    // The model's answer with the dump's byte `at` changed by `delta`
    // (message 1 is the dump, 2 the packet).
    static std::vector<Answer> changed(int program, std::size_t message, int delta) {
        std::vector<Answer> answer = modelAnswer(program);
        Bytes& bytes = answer[message].bytes;
        bytes[bytes.size() / 2] =
            static_cast<std::uint8_t>((bytes[bytes.size() / 2] + delta) & 0x7F);
        return answer;
    }
};

// No two answers agree: the program is not saved, said so, named with the
// others not saved, and the run goes on.
TEST_F(RunVerifyScripted, NoTwoAnswersAgreeingIsNotSavedAndTheRunGoesOn) {
    answerRequests([](int number, int attempt) {
        return number == 2 ? changed(number, 2, attempt) : modelAnswer(number);
    });
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 2u);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{2});
    EXPECT_EQ(asked[2], 3);
    EXPECT_EQ(asked[3], 2);
    EXPECT_EQ(count(texts::answersDiffer(2)), 1u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
}

// A detected loss is retried as in any run and is no reading: the answers
// compared are the whole ones.
TEST_F(RunVerifyScripted, ALossIsRetriedAndDoesNotCountAsAReading) {
    answerRequests([](int number, int attempt) {
        if (attempt == 1)
            return changed(number, 1, 1);
        if (attempt == 2)
            return std::vector<Answer>{{1, sim::acknowledgement(number - 1)}, lostBytes()};
        return modelAnswer(number);
    });
    frontEnd.startText = frontEnd.endText = "1";

    const auto outcome = run();

    EXPECT_EQ(outcome.programsSaved, 1u);
    EXPECT_EQ(asked[1], 4);  // changed, lost, whole, whole
    EXPECT_EQ(count(texts::retrying(1)), 1u);
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
    EXPECT_EQ(frontEnd.statuses.back(), texts::savedVerified(fileOf(1).string(), 2, 3));
}

// A second reading that goes wrong ends the program as it would a first.
TEST_F(RunVerifyScripted, ASecondReadingThatFailsEndsTheProgramAsAFirstWould) {
    answerRequests([](int number, int attempt) {
        if (attempt == 2)
            return std::vector<Answer>{{1, sim::acknowledgement(number - 1)},
                                       {1, sim::notADump(number - 1)}};
        return modelAnswer(number);
    });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.notSaved, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(count(texts::kInvalidData), 2u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(1)));
}

}  // namespace
}  // namespace kelvara::test
