// How a retrieval run ends, one test per ending, on the simulated device
// (or the scripted service where a driver must refuse) and a virtual clock.
#include <gtest/gtest.h>

#include "retrieval/run_summary.h"
#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

using RunEnding = RunFixture;

TEST_F(RunEnding, CompletedRangeSavesEveryProgramAsTheDeviceSentIt) {
    useDevice("instant");
    frontEnd.startText = "1";
    frontEnd.endText = "8";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 8u);
    EXPECT_EQ(outcome.programsAsked, 8u);
    EXPECT_TRUE(outcome.notSaved.empty());
    for (int number = 1; number <= 8; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
    }
    EXPECT_EQ(frontEnd.status, texts::saved(fileOf(8).string()));
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.events.front(), "ports opened");
    EXPECT_EQ(frontEnd.events[1], "active 1");
    EXPECT_EQ(frontEnd.events.back(), "active 0");
    EXPECT_EQ(frontEnd.pumps, 10u);  // before the flush, at its end, after each program
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
}

TEST_F(RunEnding, ProgramStatusesComeInOrder) {
    useDevice("instant");
    int withPacket = 1;
    while (!sim::usesUserAlgorithm(withPacket - 1)) ++withPacket;
    frontEnd.startText = frontEnd.endText = std::to_string(withPacket);

    run();

    const std::string file = fileOf(withPacket).string();
    EXPECT_EQ(frontEnd.statuses,
              (std::vector<std::string>{texts::kFlushing, texts::retrieving(withPacket),
                                        texts::kDataReturned, texts::kWaitingForPacket,
                                        texts::writing(file), texts::saved(file)}));
}

TEST_F(RunEnding, SaveAsNumberRenumbersTheDumpAndNamesTheFile) {
    useDevice("instant");
    frontEnd.startText = "3";
    frontEnd.endText = "4";
    frontEnd.saveAsText = "129";

    EXPECT_EQ(run().ending, Ending::Completed);

    for (int number : {3, 4}) {
        Bytes expected = sentFor(number);
        expected[7] = 0x01;
        expected[8] = 0x00;
        EXPECT_EQ(readFile(fileOf(number, 129)), expected);
    }
}

TEST_F(RunEnding, RejectedFieldEndsTheRunBeforeAnythingIsSent) {
    useDevice("instant");
    frontEnd.endText = "250";

    EXPECT_EQ(run().ending, Ending::StoreRejected);

    EXPECT_EQ(frontEnd.boxes,
              std::vector<std::string>{"kelvara: Please enter an integer between 1 and 200."});
    EXPECT_TRUE(frontEnd.statuses.empty());
    EXPECT_TRUE(frontEnd.events.empty());
    EXPECT_EQ(sim->traffic().received, 0u);
}

TEST_F(RunEnding, StartAfterEndOpensAndClosesBothDevicesAndSendsNothing) {
    useScriptedService();
    frontEnd.startText = "6";
    frontEnd.endText = "5";

    EXPECT_EQ(run().ending, Ending::RangeRejected);

    EXPECT_EQ(frontEnd.boxes,
              std::vector<std::string>{
                  "Error: Start program number must be less than end program number"});
    EXPECT_EQ(frontEnd.statuses, std::vector<std::string>{texts::kReady});
    EXPECT_TRUE(frontEnd.events.empty());
    const auto names = scripted->callNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "midiOutLongMsg"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "midiInOpen"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "midiOutOpen"), 1);
    EXPECT_EQ(scripted->openDevices(), 0u);
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
}

struct RefusedOpen {
    const char* call;
    const char* box;
};

class RunOpenRefused : public RunFixture, public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(RunOpenRefused, ShowsTheDriversMessageAndLeavesTheStatus) {
    useScriptedService();
    scripted->refuse(GetParam().call);

    run();

    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{GetParam().box});
    EXPECT_TRUE(frontEnd.statuses.empty());
    EXPECT_TRUE(frontEnd.events.empty());
    EXPECT_EQ(scripted->openDevices(), 0u);
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, RunOpenRefused,
    ::testing::Values(RefusedOpen{"midiOutOpen",
                                  "Error: Unable to initialize MIDI output driver.  Can't proceed"},
                      RefusedOpen{
                          "midiInOpen",
                          "Error: Unable to initialize MIDI input driver.  Can't proceed"}));

TEST_F(RunEnding, SecondOpenAttemptRescuesARefusedFirstOpen) {
    useScriptedService();
    scripted->refuse("midiInOpen", MMSYSERR_ERROR, midi::ScriptedService::Times::Once);
    scripted->refuse("midiOutOpen", MMSYSERR_ERROR, midi::ScriptedService::Times::Once);

    run();

    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.statuses.front(), texts::kFlushing);
}

TEST_F(RunEnding, SilentDeviceGivesNoResponseAfterTheDiscardAndReplyWaits) {
    useDevice("instant,silent");
    frontEnd.endText = "3";

    EXPECT_EQ(run().ending, Ending::NoResponse);

    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
    const std::uint32_t waited = between(texts::retrieving(1), texts::kNoResponse);
    EXPECT_GE(waited, 10000u);
    EXPECT_LE(waited, 10400u);
    EXPECT_EQ(count(texts::retrieving(2)), 0u);
    EXPECT_EQ(frontEnd.pumps, 2u);  // the flush's only
    EXPECT_TRUE(frontEnd.goEnabled);
    EXPECT_FALSE(frontEnd.stopEnabled);
    EXPECT_TRUE(scratch.entries().empty());
    EXPECT_EQ(std::count(frontEnd.events.begin(), frontEnd.events.end(), "request came back"), 0);
}

// Ports that loop back: the request itself is what comes back.
TEST_F(RunEnding, NoResponseSaysWhenOnlyTheRequestCameBack) {
    useScriptedService();
    answerRequests([](int, int) { return std::vector<Answer>{{1, sim::dumpRequest(1)}}; });

    EXPECT_EQ(run().ending, Ending::NoResponse);

    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
    EXPECT_EQ(std::count(frontEnd.events.begin(), frontEnd.events.end(), "request came back"), 1);
    // After the status, before the run ends (and the buttons come back).
    EXPECT_EQ(frontEnd.events[frontEnd.events.size() - 2], "request came back");
}

// A loss while only the request comes back (a loaded machine's missed
// cycle): still no answer, not "MIDI data lost" for a device that is not there.
TEST_F(RunEnding, ALossWhileOnlyTheRequestCameBackIsStillNoResponse) {
    useScriptedService();
    answerRequests([](int, int) {
        return std::vector<Answer>{{1, sim::dumpRequest(1)}, lostBytes()};
    });
    frontEnd.endText = "3";

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::NoResponse);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{1});
    EXPECT_TRUE(outcome.lost.empty());
    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
}

TEST_F(RunEnding, SingleBlockAnswerIsDiscardedAndTheReplyWaitRunsOut) {
    useDevice("instant,single-block");

    EXPECT_EQ(run().ending, Ending::NoResponse);
    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
    EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(RunEnding, StopFinishesTheProgramInHandAndSendsNoMoreRequests) {
    useDevice("instant");
    frontEnd.endText = "5";
    frontEnd.onPump = [](unsigned pumps) {
        if (pumps == 4)  // after program 2
            g_stopRequested = 1;
    };

    EXPECT_EQ(run().ending, Ending::Stopped);

    EXPECT_EQ(frontEnd.status, texts::aborted(2));
    EXPECT_EQ(sim->traffic().received, 2u * 10u);
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
    EXPECT_FALSE(std::filesystem::exists(fileOf(3)));
    EXPECT_TRUE(frontEnd.goEnabled);
    EXPECT_FALSE(frontEnd.stopEnabled);
}

TEST_F(RunEnding, StopDuringTheLastProgramStillReportsTheAbort) {
    useDevice("instant");
    frontEnd.startText = frontEnd.endText = "5";
    frontEnd.onPump = [](unsigned pumps) {
        if (pumps == 3)
            g_stopRequested = 1;
    };

    EXPECT_EQ(run().ending, Ending::Stopped);
    EXPECT_EQ(frontEnd.status, texts::aborted(5));
    EXPECT_EQ(sim->traffic().received, 10u);
}

// A stop that came before the run looked at its flag (a signal while the
// ports opened, Stop pressed while a quiet flush waited) asks for nothing:
// the flag is looked at before the flush and when it ends, quiet or not.
class RunStoppedEarly : public RunFixture, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RunStoppedEarly, AsksForNoProgram) {
    const std::uint32_t pressedAtMs = GetParam();  // virtual time; seen at the next pump
    useDevice("instant");
    frontEnd.endText = "3";
    const std::uint32_t start = clock->now();
    frontEnd.onPump = [&](unsigned) {
        if (clock->now() - start >= pressedAtMs)
            g_stopRequested = 1;
    };

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(frontEnd.statuses,
              (std::vector<std::string>{texts::kFlushing, texts::kAbortedBeforeAny}));
    // Before the flush, or once its quiet second is over.
    EXPECT_EQ(clock->now() - start, pressedAtMs == 0 ? 0u : 1000u);
    EXPECT_EQ(sim->traffic().received, 0u);
    EXPECT_TRUE(scratch.entries().empty());
    // The run had its ports: its summary counts the range, none reached.
    EXPECT_EQ(outcome.programsAsked, 3u);
    EXPECT_EQ(outcome.programsSaved + outcome.programsNotSaved(), 0u);
    EXPECT_TRUE(frontEnd.goEnabled);
    EXPECT_FALSE(frontEnd.stopEnabled);
}

INSTANTIATE_TEST_SUITE_P(WhileThePortsOpenedOrInAQuietFlush, RunStoppedEarly,
                         ::testing::Values(0u, 300u));

// A list of programs in place of the range: those alone, in its order, and
// the fields' range is not looked at (here it runs backwards). Each one not
// saved keeps its reason; the summary lists what was asked.
TEST_F(RunEnding, AListAsksForItsProgramsAloneAndKeepsWhyOneWasNotSaved) {
    useDevice("instant,not-dump=5");
    frontEnd.startText = "7";
    frontEnd.endText = "3";
    frontEnd.programs = {2, 5, 9};

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsAsked, 3u);
    EXPECT_EQ(outcome.notSaved, std::vector<std::uint16_t>{5});
    EXPECT_EQ(outcome.whyNotSaved, std::vector<std::string>{"Program #5: Invalid data received."});
    EXPECT_EQ(readFile(fileOf(2)), sentFor(2));
    EXPECT_EQ(readFile(fileOf(9)), sentFor(9));
    std::vector<std::string> asked;
    for (const std::string& text : frontEnd.statuses)
        if (text.starts_with("Retrieving data for program #"))
            asked.push_back(text);
    EXPECT_EQ(asked, (std::vector<std::string>{texts::retrieving(2), texts::retrieving(5),
                                               texts::retrieving(9)}));
    EXPECT_EQ(retrieval::retrievalSummary(outcome, frontEnd.inputs()),
              "saved 2 of 3 programs; not saved: 5");
    EXPECT_TRUE(frontEnd.boxes.empty());
}

TEST_F(RunEnding, AListStoppedEarlyNamesItsProgramsNotReached) {
    useDevice("instant");
    frontEnd.programs = {2, 5, 9};
    frontEnd.onPump = [](unsigned pumps) {
        if (pumps == 3)  // after the first program
            g_stopRequested = 1;
    };

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(frontEnd.status, texts::aborted(2));
    EXPECT_EQ(retrieval::retrievalSummary(outcome, frontEnd.inputs()),
              "saved 1 of 3 programs; not reached: 5, 9");
}

}  // namespace
}  // namespace kelvara::test
