// What happens to one program when its answer goes wrong, and that the run
// goes on with the next; every block taken from the input port comes back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "tests/retrieval/run_fixture.h"

namespace kelvara::test {
namespace {

using RunProgram = RunFixture;

// The first program from `from` on whose algorithm calls for a packet (or
// not, with `withPacket` false).
int programWith(bool withPacket, int from = 1) {
    int number = from;
    while (sim::usesUserAlgorithm(number - 1) != withPacket) ++number;
    return number;
}

// Blocks held with the service plus blocks queued are three while a port is
// open; anything above that at a pump is a block the run did not give back.
void expectEveryBlockBackAtEachPump(RecordingFrontEnd& frontEnd) {
    frontEnd.onPump = [](unsigned pump) {
        EXPECT_EQ(win_midi::liveBlockBuffers(), 3) << "at pump " << pump;
    };
}

TEST_F(RunProgram, ReplyThatIsNotADumpIsReportedAndTheRunGoesOn) {
    useDevice("instant,not-dump=2");
    frontEnd.endText = "3";
    expectEveryBlockBackAtEachPump(frontEnd);

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(outcome.programsSaved, 2u);
    EXPECT_EQ(outcome.programsNotSaved(), 1u);
    EXPECT_EQ(count(texts::kInvalidData), 1u);
    EXPECT_TRUE(std::filesystem::exists(fileOf(1)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
}

TEST_F(RunProgram, MissingPacketIsReportedAndNothingIsSaved) {
    const int number = programWith(true);
    useDevice("instant,no-packet=" + std::to_string(number));
    frontEnd.startText = std::to_string(number);
    frontEnd.endText = std::to_string(number + 1);
    std::string statusAtBox;
    frontEnd.onStatus = [&](const std::string&) { statusTimes.push_back(clock->now()); };
    expectEveryBlockBackAtEachPump(frontEnd);

    const auto outcome = run();

    EXPECT_EQ(outcome.programsNotSaved(), 1u);
    EXPECT_EQ(frontEnd.boxes, std::vector<std::string>{"Error: User alogrithm data not received."});
    EXPECT_EQ(between(texts::kWaitingForPacket, texts::retrieving(number + 1)) / 1000, 5u);
    EXPECT_FALSE(std::filesystem::exists(fileOf(number)));
    EXPECT_EQ(readFile(fileOf(number + 1)), sentFor(number + 1));
}

TEST_F(RunProgram, DumpWithoutUserAlgorithmIsSavedAlone) {
    const int number = programWith(false);
    useDevice("instant");
    frontEnd.startText = frontEnd.endText = std::to_string(number);

    run();

    EXPECT_EQ(readFile(fileOf(number)), sim::programDump(number - 1));
    EXPECT_EQ(count(texts::kWaitingForPacket), 0u);
}

// One file that cannot be opened costs its program alone; a second one in
// the same folder ends the run, with one message, instead of one message
// for every program left.
TEST_F(RunProgram, FileThatCannotBeOpenedIsReportedAndTheRunGoesOnUntilASecondOne) {
    useDevice("instant");
    frontEnd.endText = "4";
    // A folder holds the file name of programs 1 and 3.
    std::filesystem::create_directory(fileOf(1));
    std::filesystem::create_directory(fileOf(3));
    expectEveryBlockBackAtEachPump(frontEnd);

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::FolderFailed);
    EXPECT_EQ(outcome.notSaved, (std::vector<std::uint16_t>{1, 3}));
    EXPECT_EQ(outcome.programsSaved, 1u);
    EXPECT_EQ(outcome.programsAsked, 4u);
    EXPECT_EQ(frontEnd.boxes, (std::vector<std::string>{"Error: Unable to open output file",
                                                        "Error: Unable to open output file"}));
    // Front ends that can say more learn the path and the reason, and that
    // the second one ends the run.
    const std::vector<std::string> failures{
        "open failed: #1 " + fileOf(1).string() + ": Is a directory",
        "open failed again: #3 " + fileOf(3).string() + ": Is a directory"};
    std::vector<std::string> seen;
    std::copy_if(frontEnd.events.begin(), frontEnd.events.end(), std::back_inserter(seen),
                 [](const std::string& event) { return event.rfind("open failed", 0) == 0; });
    EXPECT_EQ(seen, failures);
    EXPECT_EQ(frontEnd.status, texts::writing(fileOf(3).string()));
    EXPECT_EQ(scratch.entries().size(), 3u);
    EXPECT_FALSE(frontEnd.stopEnabled);
}

// The folder removed during the run: the next program's file fails, the
// run goes on, the one after fails too and the run ends there.
TEST_F(RunProgram, ADestinationRemovedDuringTheRunEndsItAtTheSecondFailure) {
    useDevice("instant");
    frontEnd.endText = "6";
    const std::filesystem::path folder = scratch.path() / "backup";
    std::filesystem::create_directory(folder);
    frontEnd.destText = folder.string() + "/";
    // Once program 1's file is in place (it is written while program 2 is
    // asked for).
    const std::string first = fileOf(1).string();
    frontEnd.onStatus = [&](const std::string& text) {
        statusTimes.push_back(clock->now());
        if (text == texts::saved(first)) {
            std::filesystem::remove_all(folder);
        }
    };

    const auto outcome = run();

    EXPECT_EQ(outcome.ending, Ending::FolderFailed);
    EXPECT_EQ(outcome.programsSaved, 1u);
    EXPECT_EQ(outcome.notSaved, (std::vector<std::uint16_t>{2, 3}));
    EXPECT_EQ(outcome.programsAsked, 6u);
    EXPECT_EQ(frontEnd.boxes.size(), 2u);
    // Four requests of ten bytes: program 3's file failed while program 4
    // was asked for, and programs 5 and 6 never were.
    EXPECT_EQ(sim->traffic().received, 40u);
}

TEST_F(RunProgram, DestinationTypedWithBackslashesNamesTheSameFolder) {
    useDevice("instant");
    frontEnd.destText = scratch.typed();

    run();

    frontEnd.destText = scratch.path().string() + "/";
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
}

TEST_F(RunProgram, FlushGoesOnWhileBlocksKeepComingLessThanASecondApart) {
    useScriptedService();
    // Three stray messages, 900 ms apart, before the first request.
    for (std::uint32_t at : {500u, 1400u, 2300u}) {
        clock->schedule(at, [this] { scripted->handBack({0xF0, 0x7E, 0x00, 0xF7}); });
    }

    run();

    const std::uint32_t flushed = between(texts::kFlushing, texts::retrieving(1));
    EXPECT_GE(flushed, 3300u);
    EXPECT_LE(flushed, 3500u);
    EXPECT_EQ(frontEnd.status, texts::kNoResponse);
}

TEST_F(RunProgram, FlushEndsAfterTenSecondsOfInputAndTheRunGoesOn) {
    useScriptedService();
    foreignMessages(500, 30000);  // for longer than the flush may last
    answerRequests([](int program, int) { return modelAnswer(program); });

    const auto outcome = run();

    const std::uint32_t flushed = between(texts::kFlushing, texts::retrieving(1));
    EXPECT_GE(flushed, 10000u);
    EXPECT_LE(flushed, 10010u);
    // Program 1's answer among the messages that keep coming.
    EXPECT_EQ(outcome.ending, Ending::Completed);
    EXPECT_EQ(readFile(fileOf(1)), sentFor(1));
}

TEST_F(RunProgram, FlushHandlesInputAndStopThere) {
    useScriptedService();
    foreignMessages(500, 30000);  // for longer than the flush may last
    answerRequests([](int program, int) { return modelAnswer(program); });
    frontEnd.startText = "4";
    frontEnd.endText = "9";
    std::vector<std::string> eventsAtFirstPump;
    frontEnd.onPump = [&](unsigned pump) {
        if (pump == 1)
            eventsAtFirstPump = frontEnd.events;
        if (pump == 3)
            g_stopRequested = 1;
    };

    const auto outcome = run();

    // Stop was there to be pressed, and ended the run before any request.
    EXPECT_EQ(eventsAtFirstPump, (std::vector<std::string>{"ports opened", "active 1", "pump"}));
    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(frontEnd.statuses,
              (std::vector<std::string>{texts::kFlushing, texts::kAbortedBeforeAny}));
    EXPECT_EQ(frontEnd.pumps, 3u);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(frontEnd.goEnabled);
    EXPECT_FALSE(frontEnd.stopEnabled);
    EXPECT_EQ(win_midi::liveBlockBuffers(), 0);
}

// A child process whose files may not grow past a few hundred bytes: the
// first program with a user-algorithm packet fills the "disk".
TEST_F(RunProgram, DiskFullEndsTheRunAndKeepsTheEarlierBackup) {
    const int full = programWith(true);
    const int first = full > 1 ? full - 1 : full;
    const Bytes earlierBackup{'o', 'l', 'd'};
    {
        std::ofstream(fileOf(full), std::ios::binary)
            .write(reinterpret_cast<const char*>(earlierBackup.data()), earlierBackup.size());
    }
    // Forked, not re-run: the child writes into this test's scratch directory.
    GTEST_FLAG_SET(death_test_style, "fast");

    // In the child: the whole run, and its own verdict as the exit code.
    auto childRun = [&]() -> int {
        const rlim_t limit = sim::programDump(full - 1).size() + 16;
        const rlimit fileSize{limit, limit};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &fileSize);
        useDevice("instant");
        frontEnd.startText = std::to_string(first);
        frontEnd.endText = std::to_string(full + 1);
        const auto outcome = run();
        const std::string file = fileOf(full).string();
        const bool reported =
            frontEnd.boxes ==
            std::vector<std::string>{"kelvara: Disk full while accessing " + file + "."};
        const bool statusKept = frontEnd.status == texts::writing(file);
        const bool buttons = frontEnd.goEnabled && !frontEnd.stopEnabled;
        return outcome.ending == Ending::FileError && reported && statusKept && buttons &&
                       win_midi::liveBlockBuffers() == 0
                   ? 0
                   : 1;
    };
    EXPECT_EXIT(std::exit(childRun()), ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(readFile(fileOf(full)), earlierBackup);
    if (first != full) {
        EXPECT_EQ(readFile(fileOf(first)), sentFor(first));
    }
    EXPECT_FALSE(std::filesystem::exists(fileOf(full + 1)));
    // Nothing else: no partial or temporary file is left behind.
    EXPECT_EQ(scratch.entries().size(), first != full ? 2u : 1u);
}

}  // namespace
}  // namespace kelvara::test
