// kelvara-retrieve over a real JACK server on which another client runs
// late twice a second, as a plug-in host or a DAW at a small period does on
// a busy desktop: the server reports an xrun to every client each time,
// though no byte of ours is lost. Every program must still be saved, byte
// for byte as the device sent it; and where bytes really are lost (the
// device's client or ours held for a moment), no damaged file is saved.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "exchange/exchange_texts.h"
#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/late_client_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;
using namespace std::chrono_literals;

class XrunsOverJack : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(late.started()) << "jack_late_client did not come up";
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, "", logs.file("gsp2101.log"));
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }

    void TearDown() override {
        if (device) {
            EXPECT_TRUE(device->stop()) << "gsp2101-sim did not end cleanly";
        }
    }

    RunResult retrieve(int end, const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        return runToEnd({KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", std::to_string(end),
                         "--dest", dest()},
                        onLine, 180s);
    }

    // The client ran late during the test, and the server said so where it
    // does (jackd does; PipeWire's JACK waits for a late client and says
    // nothing, KELVARA_EXPECT_XRUNS=0): the fault must have happened for the
    // test to say anything.
    void expectXruns(const RunResult& result) {
        const auto report = late.stop();
        ASSERT_TRUE(report.has_value()) << "jack_late_client did not say what it did";
        unsigned again = 0;
        for (const auto& line : result.out) {
            again += line.starts_with(exchange::texts::kConfirmingPrefix) ? 1 : 0;
        }
        std::printf("late %lu times, %lu xruns reported; %u readings again for them\n",
                    report->late, report->xruns, again);
        EXPECT_GE(report->late, 3u) << "the client ran late too seldom for the test to tell";
        const char* expect = std::getenv("KELVARA_EXPECT_XRUNS");
        if (expect == nullptr || std::string(expect) != "0") {
            EXPECT_GE(report->xruns, 3u)
                << "the server reported too few xruns for the test to tell";
        }
    }

    void expectEveryProgramAsSent(const RunResult& result, int end) {
        EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(result.out) << result.err;
        for (int number = 1; number <= end; ++number) {
            SCOPED_TRACE(number);
            EXPECT_EQ(readFile(programFile(dest(), number)), sentFor(number));
        }
        EXPECT_EQ(folder.entries().size(), static_cast<std::size_t>(end));
    }

    std::string dest() const { return folder.path().string() + "/"; }

    ScratchDirectory folder;
    ScratchDirectory logs;
    // Late by more than a period (1,024 frames, 21 ms, in the tests'
    // servers) twice a second.
    LateClient late{KELVARA_LATE_CLIENT_PROGRAM, 500, 30};
    std::unique_ptr<ChildProcess> device;
};

TEST_F(XrunsOverJack, TwentyProgramsAtCableSpeedAreSavedAsSent) {
    const RunResult result = retrieve(20);

    expectXruns(result);
    expectEveryProgramAsSent(result, 20);
    EXPECT_EQ(result.err.find("not saved"), std::string::npos) << result.err;
}

TEST_F(XrunsOverJack, HeldClientsLoseBytesButNoFileIsDamaged) {
    // The device's client held in the dumps of 2 and 5, ours in the dumps
    // of 3 and 6: the first costs bytes that only a second reading shows,
    // the second bytes our own client sees missing.
    int held = 0;
    const RunResult result = retrieve(8, [&](const std::string& line, pid_t pid) {
        const bool holdDevice = line == texts::retrieving(2) || line == texts::retrieving(5);
        const bool holdUs = line == texts::retrieving(3) || line == texts::retrieving(6);
        if (!holdDevice && !holdUs)
            return;
        const pid_t whom = holdDevice ? device->pid() : pid;
        std::this_thread::sleep_for(60ms);  // into the dump, which takes about 250 ms
        ::kill(whom, SIGSTOP);
        std::this_thread::sleep_for(30ms);
        ::kill(whom, SIGCONT);
        ++held;
    });

    expectXruns(result);
    EXPECT_EQ(held, 4);
    expectEveryProgramAsSent(result, 8);
}

}  // namespace
}  // namespace kelvara::test
