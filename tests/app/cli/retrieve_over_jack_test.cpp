// kelvara-retrieve end to end: through a real JACK server against
// gsp2101-sim, every saved file compared byte for byte with what the device
// sent for that program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exchange/exchange_texts.h"
#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;

class RetrieveOverJack : public ::testing::Test {
  protected:
    void TearDown() override {
        if (device) {
            EXPECT_TRUE(device->stop()) << "gsp2101-sim did not end cleanly";
        }
        std::filesystem::remove(logPath);
    }

    void startDevice(const std::string& options) {
        logPath = (scratchLogs.path() / "gsp2101.log").string();
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, options, logPath);
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }

    RunResult retrieve(std::vector<std::string> args,
                       const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        args.insert(args.begin(), KELVARA_RETRIEVE_PROGRAM);
        args.push_back("--dest");
        args.push_back(dest());
        return runToEnd(args, onLine);
    }

    std::string dest() const { return folder.path().string() + "/"; }

    std::filesystem::path fileOf(int number, int saveAs = 0) const {
        return programFile(dest(), number, saveAs);
    }

    ScratchDirectory folder;
    ScratchDirectory scratchLogs;
    std::string logPath;
    std::unique_ptr<ChildProcess> device;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What a run said and what the device received, for a failure's message.
std::string told(const RunResult& result, const std::string& deviceLog) {
    std::string text = "standard output:\n";
    for (const std::string& line : result.out) text += "  " + line + "\n";
    text += "standard error:\n" + result.err + "the device received:\n";
    for (const std::string& line : ScratchDirectory::readLines(deviceLog))
        text += "  " + line + "\n";
    return text;
}

TEST_F(RetrieveOverJack, TwentyProgramsAtCableSpeedAreSavedAsSent) {
    startDevice("");

    const RunResult result = retrieve({"--start", "1", "--end", "20"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err,
              "kelvara-retrieve: MIDI ports (JACK): input gsp2101-sim:gsp2101-out, output "
              "gsp2101-sim:gsp2101-in\nkelvara-retrieve: saved 20 of 20 programs\n");
    for (int number = 1; number <= 20; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
        EXPECT_TRUE(has(result.out, texts::saved(fileOf(number).string())));
    }
    EXPECT_EQ(result.out.front(), texts::kFlushing);
    EXPECT_EQ(folder.entries().size(), 20u);
}

// A list in place of the range: those programs alone, each as sent.
TEST_F(RetrieveOverJack, AListOfProgramsSavesThoseAloneAsSent) {
    startDevice("instant");

    const RunResult result = retrieve({"--programs=150,4-6,2,5"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(result.err.ends_with("kelvara-retrieve: saved 5 of 5 programs\n")) << result.err;
    std::vector<std::string> asked;
    for (const std::string& line : result.out)
        if (line.starts_with(texts::kRetrievingPrefix))
            asked.push_back(line);
    EXPECT_EQ(asked, (std::vector<std::string>{texts::retrieving(2), texts::retrieving(4),
                                               texts::retrieving(5), texts::retrieving(6),
                                               texts::retrieving(150)}));
    for (const int number : {2, 4, 5, 6, 150}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
    }
    EXPECT_EQ(folder.entries().size(), 5u);
}

TEST_F(RetrieveOverJack, SaveAsNumberRenumbersEveryProgram) {
    startDevice("instant");

    const RunResult result = retrieve({"--start", "1", "--end", "20", "--save-as", "7"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (int number = 1; number <= 20; ++number) {
        SCOPED_TRACE(number);
        Bytes expected = sentFor(number);
        expected[7] = 0x00;
        expected[8] = 0x06;
        EXPECT_EQ(readFile(fileOf(number, 7)), expected);
    }
}

TEST_F(RetrieveOverJack, DeviceThatFallsSilentEndsTheRunWithNoResponse) {
    startDevice("instant,silent-from=4");

    const RunResult result = retrieve({"--start", "1", "--end", "6"});

    SCOPED_TRACE(told(result, logPath));
    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), texts::kNoResponse);
    EXPECT_EQ(folder.entries().size(), 3u);
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
}

TEST_F(RetrieveOverJack, CtrlCStopsAfterTheProgramInHand) {
    startDevice("");
    bool interrupted = false;

    const RunResult result =
        retrieve({"--start", "1", "--end", "20"}, [&](const std::string& line, pid_t pid) {
            if (!interrupted && line == texts::retrieving(3)) {
                interrupted = true;
                kill(pid, SIGINT);
            }
        });

    EXPECT_EQ(result.exitStatus, 130);
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), texts::aborted(3));
    EXPECT_FALSE(has(result.out, texts::retrieving(4)));
    EXPECT_EQ(readFile(fileOf(3)), sentFor(3));
    EXPECT_EQ(folder.entries().size(), 3u);
    // The device heard three requests and no more, besides one for each
    // program asked for again after lost bytes or an xrun (a loaded
    // machine can miss a cycle of the server).
    const auto askedAgain =
        std::count_if(result.out.begin(), result.out.end(),
                      [](const std::string& l) { return exchange::texts::asksAgain(l); });
    const auto received = ScratchDirectory::readLines(logPath);
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const std::string& l) {
                                return l.find("F0 00 00 10 00 41 01") != std::string::npos;
                            }),
              3 + askedAgain);
}

// Stopped for a second (Ctrl-Z, SIGSTOP) twice in the middle of a run and
// continued: jackd may drop the client while it is stopped and then answer
// its close late or never. The run must still end by itself, at its usual
// pace, with every program saved (those a stop damaged are asked for
// again) and its summary, and the server must take the next run.
TEST_F(RetrieveOverJack, StoppedAndContinuedTheRunEndsWithItsSummaryAndTheServerTakesTheNext) {
    startDevice("instant");  // the run takes the flush and the stops, about 3 s
    // In the flush, with nothing on its way, and as program 8 is asked for.
    const std::set<std::string> stopAt{texts::kFlushing, texts::retrieving(8)};
    int stops = 0;
    const RunResult result = runToEnd(
        {KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", "12", "--dest", dest()},
        [&](const std::string& line, pid_t pid) {
            if (stopAt.count(line) == 0)
                return;
            ::kill(pid, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ::kill(pid, SIGCONT);
            ++stops;
        },
        std::chrono::seconds(30));  // ten times its length: a close that waits for good

    ASSERT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed: " << result.err;
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("kelvara-retrieve: saved 12 of 12 programs\n"), std::string::npos)
        << result.err;
    for (int number = 1; number <= 12; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(fileOf(number)), sentFor(number));
    }

    const RunResult next = retrieve({"--start", "1", "--end", "1"});
    EXPECT_EQ(next.exitStatus, 0) << next.err;
}

// Started with its standard streams closed (`<&- >&- 2>&-`), the program
// must not let a JACK library's files take their numbers: its texts would
// go into the server's socket or the shared metadata database that every
// JACK client on the machine reads. While its clients are open (the device
// has had the first request) the three numbers lead to /dev/null, and
// afterwards the server still takes a run.
TEST_F(RetrieveOverJack, ClosedStandardStreamsLeadNowhereWhileTheClientsAreOpen) {
    startDevice("");  // at cable speed: programs 1 to 20 take about 10 s
    ChildProcess run({"/bin/sh", "-c", "exec \"$0\" \"$@\" <&- >&- 2>&-", KELVARA_RETRIEVE_PROGRAM,
                      "--start", "1", "--end", "20", "--dest", dest()},
                     ChildOutput::null(), ChildOutput::null());
    ASSERT_TRUE(run.started());
    bool asked = false;
    while (!asked && run.running()) {
        asked = !ScratchDirectory::readLines(logPath).empty();
        if (!asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(asked) << "the run ended before its first request";
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        SCOPED_TRACE(descriptor);
        std::error_code error;
        const auto target = std::filesystem::read_symlink(
            "/proc/" + std::to_string(run.pid()) + "/fd/" + std::to_string(descriptor), error);
        EXPECT_EQ(target.string(), "/dev/null") << error.message();
    }
    run.kill(SIGTERM);
    const auto ended = run.waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(ended.has_value()) << "kelvara-retrieve did not end after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 130);

    const RunResult next = retrieve({"--start", "1", "--end", "1"});
    EXPECT_EQ(next.exitStatus, 0) << next.err;
}

}  // namespace
}  // namespace kelvara::test
