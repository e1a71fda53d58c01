// A program read while the MIDI server reported an xrun (some client ran
// late, which most often costs nobody a byte) is a doubt, not a loss: its
// whole answer is kept once a second reading gives the same bytes, a
// damaged one is never saved, and a program no two readings agree on is
// given up after a bounded number of readings, with its reason.
#include <gtest/gtest.h>

#include "exchange/exchange_texts.h"
#include "exchange/program_reader.h"
#include "retrieval/run_summary.h"
#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

using exchange::ProgramReader;

class RunXrun : public RunFixture {
  protected:
    RunXrun() { useScriptedService(); }

    // The model's answer with an xrun reported in the middle of the dump.
    static std::vector<Answer> withXrun(std::vector<Answer> answer) {
        answer.insert(answer.begin() + 1, xrunReported());
        return answer;
    }
    // The same, its dump missing bytes where the xrun was (from `at` on):
    // it still starts with F0 and ends with F7.
    static std::vector<Answer> damagedWithXrun(int program, std::size_t at) {
        std::vector<Answer> answer = withXrun(modelAnswer(program));
        Bytes& dump = answer[2].bytes;
        dump.erase(dump.begin() + static_cast<std::ptrdiff_t>(at),
                   dump.begin() + static_cast<std::ptrdiff_t>(at + 8));
        return answer;
    }

    int requestsFor(int program) const {
        const auto it = asked.find(program);
        return it == asked.end() ? 0 : it->second;
    }
    std::size_t readingsAgain(int program) const {
        return count(exchange::texts::confirming(static_cast<unsigned>(program)));
    }
};

TEST_F(RunXrun, WholeAnswersSavedOnceTwoReadingsAgree) {
    struct Case {
        const char* what;
        std::function<std::vector<Answer>(int number, int attempt)> answer;
        int requests;
    };
    const Case cases[] = {
        {"an xrun in the first reading, none in the second",
         [](int number, int attempt) {
             return attempt == 1 ? withXrun(modelAnswer(number)) : modelAnswer(number);
         },
         2},
        {"an xrun in every reading", [](int number, int) { return withXrun(modelAnswer(number)); },
         2},
        {"the first reading damaged, the next two whole",
         [](int number, int attempt) {
             return attempt == 1 ? damagedWithXrun(number, 20) : withXrun(modelAnswer(number));
         },
         3},
        {"two damaged readings, each its own way, then two whole",
         [](int number, int attempt) {
             return attempt <= 2
                        ? damagedWithXrun(number, 14 + 10 * static_cast<std::size_t>(attempt))
                        : withXrun(modelAnswer(number));
         },
         4},
        {"an xrun in the packet wait",
         [](int number, int attempt) {
             auto answer = modelAnswer(number);
             if (attempt == 1)
                 answer.insert(answer.end() - 1, xrunReported());
             return answer;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        frontEnd.statuses.clear();
        answerRequests(c.answer);
        frontEnd.startText = frontEnd.endText = "2";  // with a packet

        const auto outcome = run();

        EXPECT_EQ(outcome.ending, Ending::Completed);
        EXPECT_EQ(outcome.programsSaved, 1u);
        EXPECT_EQ(requestsFor(2), c.requests);
        EXPECT_EQ(readingsAgain(2), static_cast<std::size_t>(c.requests - 1));
        EXPECT_EQ(count(exchange::texts::retrying(2)), 0u);  // no loss was reported
        EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
        EXPECT_TRUE(frontEnd.boxes.empty());
    }
}

TEST_F(RunXrun, ReadingsThatNeverAgreeAreBoundedAndSaidWithTheirXruns) {
    answerRequests([](int number, int attempt) {
        if (number != 1)
            return modelAnswer(number);
        return damagedWithXrun(number, 14 + 2 * static_cast<std::size_t>(attempt));
    });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(requestsFor(1), static_cast<int>(ProgramReader::kMostReadings));
    EXPECT_FALSE(std::filesystem::exists(fileOf(1)));
    EXPECT_EQ(count(texts::lostNotSaved(1, ProgramReader::kMostReadings)), 1u);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{1});
    EXPECT_EQ(retrieval::retrievalSummary(outcome, retrieval::RunInputs{}),
              "saved 1 of 2 programs; not saved: 1 (MIDI data lost: 1)");
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));  // the run goes on
}

TEST_F(RunXrun, ASilentDeviceOnABusyServerStillEndsTheRunWithNoResponse) {
    answerRequests([](int, int) { return std::vector<Answer>{xrunReported()}; });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::NoResponse);
    EXPECT_EQ(requestsFor(1), static_cast<int>(ProgramReader::kMostSilentReadings));
    EXPECT_EQ(requestsFor(2), 0);
    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
}

TEST_F(RunXrun, AnXrunDoesNotCutShortTheWaitForASlowDevice) {
    // Unlike a loss, an xrun with nothing after it is no sign that the
    // answer is over: a device slow to begin is still waited for.
    answerRequests([](int number, int attempt) {
        std::vector<Answer> answer = modelAnswer(number);
        if (attempt == 1) {
            answer[0].afterMs = 3000;
            answer.insert(answer.begin(), xrunReported());
        }
        return answer;
    });
    frontEnd.startText = frontEnd.endText = "1";

    const auto outcome = run();

    EXPECT_EQ(outcome.programsSaved, 1u);
    EXPECT_EQ(requestsFor(1), 2);  // the slow answer, then the one that confirms it
    EXPECT_GE(between(texts::retrieving(1), texts::kDataReturned), 3000u);
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
}

TEST_F(RunXrun, InvalidDataWhileTheServerRanLateIsStillInvalidData) {
    answerRequests([](int number, int) {
        auto answer = withXrun(modelAnswer(number));
        answer[2].bytes[6] = 0x41;  // not a dump
        return answer;
    });
    frontEnd.endText = "2";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(requestsFor(1), static_cast<int>(ProgramReader::kMostIncompleteReadings));
    EXPECT_EQ(count(texts::kInvalidData), 2u);  // program 1, then program 2
    EXPECT_EQ(outcome.programsSaved, 0u);
}

}  // namespace
}  // namespace kelvara::test
