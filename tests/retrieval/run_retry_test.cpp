// A program whose exchange overlapped a loss of MIDI bytes that the driver
// reported is never saved from that exchange: it is asked for again while
// the losses come, up to the reading's bound, and reported when it still
// fails.
#include <gtest/gtest.h>

#include "exchange/program_reader.h"
#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

// How often a program whose bytes keep being lost is asked for.
constexpr std::size_t kReadings = exchange::ProgramReader::kMostReadings;

class RunRetry : public RunFixture {
  protected:
    RunRetry() { useScriptedService(); }

    // The device's answer with a hole in the middle of its dump, as a
    // stalled JACK client receives it: the dump still starts with F0 and
    // ends with F7. The driver reports the loss before the dump is whole.
    static std::vector<Answer> damagedAnswer(int program) {
        std::vector<Answer> answer = modelAnswer(program);
        Bytes& dump = answer[1].bytes;
        dump.erase(dump.begin() + 20, dump.begin() + 60);
        answer.insert(answer.begin() + 1, lostBytes());
        return answer;
    }

    int requestsFor(int program) const {
        const auto it = asked.find(program);
        return it == asked.end() ? 0 : it->second;
    }
};

TEST_F(RunRetry, ProgramWhoseBytesWereLostIsAskedForAgain) {
    const int program = 2;  // with a packet
    answerRequests([](int number, int attempt) {
        return number == program && attempt == 1 ? damagedAnswer(number) : modelAnswer(number);
    });
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 3u);
    EXPECT_TRUE(outcome.notSaved.empty());
    EXPECT_EQ(requestsFor(program), 2);
    EXPECT_EQ(count(texts::retrying(program)), 1u);
    EXPECT_EQ(count(texts::saved(fileOf(program).string())), 1u);
    EXPECT_EQ(readFile(fileOf(program)), sentFor(program));
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.pumps, 2u + 3u);  // the flush, then once a program, retries included
}

TEST_F(RunRetry, StatusesOfARetry) {
    answerRequests([](int number, int attempt) {
        return attempt == 1 ? damagedAnswer(number) : modelAnswer(number);
    });
    frontEnd.startText = frontEnd.endText = "1";  // no packet

    run();

    const std::string file = fileOf(1).string();
    EXPECT_EQ(frontEnd.statuses,
              (std::vector<std::string>{
                  texts::kFlushing, texts::retrieving(1), texts::kDataReturned, texts::retrying(1),
                  texts::kDataReturned, texts::writing(file), texts::saved(file)}));
}

TEST_F(RunRetry, LossesAnywhereInTheExchangeCount) {
    struct Case {
        const char* what;
        std::function<std::vector<Answer>(int)> answer;
    };
    const Case cases[] = {
        {"before the first block",
         [](int number) {
             auto answer = modelAnswer(number);
             answer.insert(answer.begin(), lostBytes());
             return answer;
         }},
        {"in the packet wait",
         [](int number) {
             auto answer = modelAnswer(number);
             answer.insert(answer.end() - 1, lostBytes());
             return answer;
         }},
        {"with the packet itself lost",
         [](int number) {
             auto answer = modelAnswer(number);
             answer.back() = lostBytes();
             return answer;
         }},
        {"with the dump itself lost",
         [](int number) {
             auto answer = modelAnswer(number);
             answer[1] = lostBytes();
             return answer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        frontEnd.statuses.clear();
        frontEnd.boxes.clear();
        answerRequests([&](int number, int attempt) {
            return attempt == 1 ? c.answer(number) : modelAnswer(number);
        });
        frontEnd.startText = frontEnd.endText = "2";

        const auto outcome = run();

        EXPECT_EQ(outcome.programsSaved, 1u);
        EXPECT_EQ(requestsFor(2), 2);
        EXPECT_EQ(count(texts::retrying(2)), 1u);
        EXPECT_EQ(count(texts::kInvalidData), 0u);
        EXPECT_TRUE(frontEnd.boxes.empty());  // no "User alogrithm data not received."
        EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
    }
}

TEST_F(RunRetry, ALossThatNothingFollowsEndsTheReadingSoon) {
    // What the device sends before the driver reports the loss, and then
    // nothing more.
    struct Case {
        const char* what;
        std::function<std::vector<Answer>(int)> answer;
    };
    const Case cases[] = {
        {"the request itself lost on its way out", [](int) { return std::vector{lostBytes()}; }},
        {"the dump lost after the acknowledgement",
         [](int number) {
             return std::vector{modelAnswer(number)[0], lostBytes()};
         }},
        {"the packet lost after the dump",
         [](int number) {
             auto answer = modelAnswer(number);
             answer.back() = lostBytes();
             return answer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        frontEnd.statuses.clear();
        statusTimes.clear();
        answerRequests([&](int number, int attempt) {
            return attempt == 1 && number == 2 ? c.answer(number) : modelAnswer(number);
        });
        frontEnd.endText = "3";

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        EXPECT_EQ(count(texts::kNoResponse), 0u);
        EXPECT_EQ(count(texts::retrying(2)), 1u);
        EXPECT_TRUE(frontEnd.boxes.empty());  // no "User alogrithm data not received."
        for (int program = 1; program <= 3; ++program)
            EXPECT_EQ(readFile(fileOf(program)), sentFor(program)) << program;
        // Not the two reply waits of 5000 ms: one step of the quiet time
        // after the loss, and the one it came in.
        EXPECT_LE(between(texts::retrieving(2), texts::retrying(2)), 2u * 250u + 10u);
    }
}

TEST_F(RunRetry, AnAnswerSlowerThanTheQuietAfterALossComesIntoTheRetryHarmlessly) {
    // The driver reports a loss at once, then the device, slow this time,
    // answers after the first reading has ended: its answer to the first
    // request comes in the retry, and the retry's own answer in the next
    // program's reading.
    for (const int slow : {1, 2}) {  // without and with a packet
        SCOPED_TRACE(slow);
        asked.clear();
        frontEnd.statuses.clear();
        answerRequests([slow](int number, int attempt) {
            std::vector<Answer> answer = modelAnswer(number);
            if (number == slow && attempt == 1) {
                answer[0].afterMs = 600;
                answer.insert(answer.begin(), lostBytes());
            }
            return answer;
        });
        frontEnd.endText = "4";

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        EXPECT_EQ(outcome.programsSaved, 4u);
        EXPECT_EQ(count(texts::retrying(static_cast<unsigned>(slow))), 1u);
        EXPECT_EQ(count(texts::kInvalidData), 0u);
        EXPECT_TRUE(frontEnd.boxes.empty());
        for (int program = 1; program <= 4; ++program)
            EXPECT_EQ(readFile(fileOf(program)), sentFor(program)) << program;
    }
}

TEST_F(RunRetry, AskedAgainWhileLossesComeUpToTheBound) {
    answerRequests([](int number, int attempt) {
        if (number == 1 && attempt <= 4)
            return damagedAnswer(number);
        if (number == 2)
            return damagedAnswer(number);
        return modelAnswer(number);
    });
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(requestsFor(1), 5);
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
    // Program 2 lost bytes every time: never saved, reported, and the run
    // goes on.
    EXPECT_EQ(requestsFor(2), static_cast<int>(kReadings));
    EXPECT_EQ(count(texts::retrying(2)), kReadings - 1);
    EXPECT_EQ(count(texts::lostNotSaved(2)), 1u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{2});
    EXPECT_EQ(outcome.programsNotSaved(), 1u);
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
}

TEST_F(RunRetry, NoResponseEveryTimeStillEndsTheRun) {
    answerRequests([](int, int) { return std::vector<Answer>{lostBytes()}; });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::NoResponse);
    EXPECT_EQ(requestsFor(1), 3);
    EXPECT_EQ(requestsFor(2), 0);
    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{1});
    // The first two readings end soon after their loss; the last one gives
    // the device's silence both reply waits.
    EXPECT_EQ(frontEnd.statuses,
              (std::vector<std::string>{texts::kFlushing, texts::retrieving(1), texts::retrying(1),
                                        texts::retrying(1), texts::kNoResponse}));
    EXPECT_LE(statusTimes[3] - statusTimes[1], 2u * 2u * 250u);
    EXPECT_GE(statusTimes[4] - statusTimes[3], 2u * 5000u);
}

TEST_F(RunRetry, LossOutsideAnExchangeAsksForNothingAgain) {
    answerRequests([](int number, int) { return modelAnswer(number); });
    clock->schedule(500, [this] { scripted->notifyInput(MIM_ERROR); });  // during the flush

    const auto outcome = run();

    EXPECT_EQ(outcome.programsSaved, 1u);
    EXPECT_EQ(requestsFor(1), 1);
    EXPECT_EQ(count(texts::retrying(1)), 0u);
}

// On the simulated device at cable speed, whose dump comes back damaged
// (the port withholds it): the retry follows as soon as the device has gone
// quiet after its answer, not after the reply wait of 5000 ms, and neither
// the tail of the damaged answer nor its packet spoils the retry.
class RunRetryOnTheDevice : public RunFixture {
  protected:
    void expectRetryOnceTheAnswerIsOver(int program) {
        useDevice("lose=" + std::to_string(program));
        frontEnd.startText = frontEnd.endText = std::to_string(program);

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        EXPECT_EQ(outcome.programsSaved, 1u);
        EXPECT_EQ(count(texts::retrying(program)), 1u);
        EXPECT_EQ(readFile(fileOf(program)), sentFor(program));
        // Not before the answer's bytes have crossed the cable; after them,
        // at most two quiet steps of 250 ms and a little slack.
        std::size_t bytes =
            10 + sim::acknowledgement(program - 1).size() + sim::programDump(program - 1).size();
        if (sim::usesUserAlgorithm(program - 1))
            bytes += sim::algorithmPacket(program - 1).size();
        const auto cableMs = static_cast<std::uint32_t>(bytes * 320 / 1000);
        const std::uint32_t retryAfter =
            between(texts::retrieving(program), texts::retrying(program));
        EXPECT_GE(retryAfter, cableMs) << "asked again while the device was still answering";
        EXPECT_LT(retryAfter, cableMs + 2 * 250 + 100);
    }
};

TEST_F(RunRetryOnTheDevice, WithoutAPacketTheRetryFollowsOnceTheDamagedAnswerIsOver) {
    expectRetryOnceTheAnswerIsOver(1);
}

TEST_F(RunRetryOnTheDevice, WithAPacketTheRetryWaitsForThePacketToPass) {
    expectRetryOnceTheAnswerIsOver(2);
}

// Another sender's note in the middle of a dump, as a second connection to
// the port merges it in: the dump is cut there, never saved, and the
// program is asked for again, as after a loss; it comes whole the second
// time. The note's status byte alone shows it: no driver reports a loss.
TEST_F(RunRetryOnTheDevice, AnotherSendersNoteInsideADumpIsAskedForAgain) {
    useDevice("splice=1+2");  // 2 with a packet
    frontEnd.startText = "1";
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 3u);
    for (int program = 1; program <= 3; ++program) {
        SCOPED_TRACE(program);
        EXPECT_EQ(count(texts::retrying(program)), program <= 2 ? 1u : 0u);
        EXPECT_EQ(readFile(fileOf(program)), sentFor(program));
    }
    EXPECT_EQ(count(texts::kInvalidData), 0u);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

// A note inside every answer: the program is asked for as often as the
// reading allows, never saved, and reported as lost; the run goes on with
// the next program.
TEST_F(RunRetryOnTheDevice, ANoteInsideEveryAnswerLeavesTheProgramUnsavedAndTheRunGoesOn) {
    useDevice("splice-every=2");
    frontEnd.startText = "1";
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{2});
    EXPECT_EQ(count(texts::retrying(2)), kReadings - 1);
    EXPECT_EQ(count(texts::lostNotSaved(2)), 1u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
    EXPECT_EQ(count(texts::kNoResponse), 0u);
}

// Another sender that never stops (a keyboard played into the same JACK
// input): every answer is cut, and the line is never quiet. The device did
// answer, so this is no silent device: each program is reported lost, and
// the run goes on to the end.
TEST_F(RunRetryOnTheDevice, AnotherSenderThatNeverStopsIsNoSilentDevice) {
    useDevice("chatter=10");
    frontEnd.startText = "1";
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.notSaved, (std::vector<std::uint16_t>{1, 2}));
    for (int program = 1; program <= 2; ++program) {
        SCOPED_TRACE(program);
        EXPECT_EQ(count(texts::retrying(program)), kReadings - 1);
        EXPECT_EQ(count(texts::lostNotSaved(program)), 1u);
        EXPECT_FALSE(std::filesystem::exists(fileOf(program)));
    }
    EXPECT_EQ(count(texts::kNoResponse), 0u);
}

}  // namespace
}  // namespace kelvara::test
