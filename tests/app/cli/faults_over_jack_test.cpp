// kelvara-retrieve over a real JACK server when the other side goes in the
// middle of a run: the device's program and the JACK server itself are
// killed with SIGKILL, the device's ports are disconnected from ours. The
// run must end at once by itself, saying that the device went and which
// port (never sitting out a reply's time-out first, which would end in "No
// response from MIDI device" or a retry), and what it leaves behind must be
// exactly what it reported:
// every file it said it saved holds, byte for byte, what the device sent for
// that program, and nothing else is in the destination (no partial file, no
// temporary file).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/jack_server_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;

using namespace std::chrono_literals;

class FaultsOverJack : public ::testing::Test {
  protected:
    std::string dest() const { return folder.path().string() + "/"; }

    // gsp2101-sim on the server JACK_DEFAULT_SERVER names, ready to answer;
    // null when it did not come up.
    std::unique_ptr<ChildProcess> startDevice(const std::string& options) {
        return startGsp2101Sim(KELVARA_SIM_PROGRAM, options, {},
                               ChildOutput::file(logs.file("gsp2101-sim.err")));
    }

    // Runs programs 1 to `end`; `atLine` may kill something at a line of
    // standard output. Nothing may hang: the child is given up after a bound
    // well beyond its own time-outs.
    RunResult retrieve(int end, const std::function<void(const std::string&)>& atLine) {
        return runToEnd(
            {KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", std::to_string(end), "--dest",
             dest()},
            [&](const std::string& line, pid_t) { atLine(line); }, 60s);
    }

    // The run ended by itself at once when the device went: its last status
    // says so and names one of the device's ports, and no program waited for
    // a reply's time-out (which ends in "No response"); unless `lossFirst`,
    // no program was asked for again either. The destination holds exactly
    // the files it reported saved, each as the device sent it, and the
    // summary agrees; returns the programs saved.
    std::set<int> expectEndedWithNothingLost(const RunResult& result, int end,
                                             const std::string& why, bool lossFirst = false) {
        EXPECT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_FALSE(result.out.empty());
        if (!result.out.empty()) {
            EXPECT_EQ(result.out.back().rfind(texts::disconnected(why), 0), 0u)
                << result.out.back();
        }
        for (const auto& line : result.out) {
            EXPECT_NE(line, texts::kNoResponse);
            EXPECT_TRUE(lossFirst || !line.starts_with(texts::kRetryingPrefix)) << line;
        }

        std::map<std::string, int> programOf;
        for (int number = 1; number <= end; ++number) {
            programOf[texts::saved(programFile(dest(), number).string())] = number;
        }
        std::set<int> reported;
        for (const auto& line : result.out) {
            if (line.starts_with(texts::kSavedPrefix)) {
                const auto found = programOf.find(line);
                EXPECT_NE(found, programOf.end()) << "saved an unknown program: " << line;
                if (found != programOf.end())
                    reported.insert(found->second);
            }
        }
        std::set<std::string> expectedEntries;
        for (int number : reported) {
            SCOPED_TRACE(number);
            expectedEntries.insert(programFile(dest(), number).filename().string());
            EXPECT_EQ(readFile(programFile(dest(), number)), sentFor(number));
        }
        EXPECT_EQ(folder.entries(), expectedEntries);
        // The program in hand was not saved, the rest not reached.
        const int next = static_cast<int>(reported.size()) + 1;
        std::string summary = "kelvara-retrieve: saved " + std::to_string(reported.size()) +
                              " of " + std::to_string(end) +
                              " programs; not saved: " + std::to_string(next);
        if (next < end)
            summary += "; not reached: " + std::to_string(next + 1) +
                       (next + 1 < end ? "-" + std::to_string(end) : "");
        EXPECT_NE(result.err.find(summary + "\n"), std::string::npos) << summary << "\n"
                                                                      << result.err;
        return reported;
    }

    static std::set<int> firstPrograms(int count) {
        std::set<int> numbers;
        for (int number = 1; number <= count; ++number) numbers.insert(number);
        return numbers;
    }

    ScratchDirectory folder;
    ScratchDirectory logs;
};

// At cable speed, killed while it sends program 2's user-algorithm packet:
// the packet is cut off in the middle, so program 2 must not be saved, and
// the run ends there. (On a machine so loaded that the kill comes after the
// whole packet, program 2 is saved whole and the run ends at program 3:
// nothing is lost either way.)
TEST_F(FaultsOverJack, DeviceKilledInTheMiddleOfAPacketEndsTheRunAtOnce) {
    auto device = startDevice("");  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;

    const RunResult result = retrieve(20, [&](const std::string& line) {
        if (!killed && line == texts::kWaitingForPacket) {
            // Program 2's packet, right behind its dump, takes about 0.7 s.
            std::this_thread::sleep_for(100ms);
            device->kill(SIGKILL);
            killed = true;
        }
    });

    ASSERT_TRUE(killed) << result.err;
    // The dying client's last cycle may be a loss the driver sees before the
    // server says who went: then program 2 is asked for again, and the
    // disconnection ends that attempt.
    const std::set<int> saved = expectEndedWithNothingLost(result, 20, "JACK: ", true);
    EXPECT_NE(result.out.back().find("gsp2101-sim:gsp2101-"), std::string::npos)
        << result.out.back();
    EXPECT_TRUE(saved == firstPrograms(1) || saved == firstPrograms(2))
        << testing::PrintToString(result.out) << result.err;
}

// Both of the device's ports disconnected from ours (by someone else, with
// jack_disconnect) while the device answers program 3: the run ends there,
// naming the port.
TEST_F(FaultsOverJack, BothPortsDisconnectedEndTheRunAtOnce) {
    auto device = startDevice("");  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool disconnected = false;
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(server, nullptr);

    const RunResult result = retrieve(20, [&](const std::string& line) {
        if (!disconnected && line == texts::retrieving(3)) {
            for (const auto& [from, to] :
                 {std::pair{"gsp2101-sim:gsp2101-out", "kelvara-in:in"},
                  std::pair{"kelvara-out:out", "gsp2101-sim:gsp2101-in"}}) {
                ChildProcess cut({"jack_disconnect", "-s", server, from, to}, ChildOutput::null(),
                                 ChildOutput::null());
                cut.waitFor(30s);
            }
            disconnected = true;
        }
    });

    ASSERT_TRUE(disconnected) << result.err;
    const std::set<int> saved =
        expectEndedWithNothingLost(result, 20, "JACK: the connection to gsp2101-sim:gsp2101-");
    // Program 3 too, on a machine so loaded that its answer came first.
    EXPECT_TRUE(saved == firstPrograms(2) || saved == firstPrograms(3))
        << testing::PrintToString(result.out) << result.err;
}

// At cable speed, kelvara-retrieve itself is stopped for 30 ms now and then
// while the device's bytes stream in, as a loaded machine stops a program:
// its JACK clients miss cycles and bytes are lost. Whatever a stop lost must
// be noticed: no file ever holds a damaged answer, and each program hit is
// asked for again and saved whole.
TEST_F(FaultsOverJack, StopsOfTheProgramLoseBytesButNoFileIsDamaged) {
    auto device = startDevice("");  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    constexpr int kLast = 8;
    // Into the dumps of 3 and 6, into the packets of 2, 5 and 8; once each.
    std::set<std::string> stopAt{texts::retrieving(3), texts::retrieving(6),
                                 texts::kWaitingForPacket};
    int stops = 0;
    const RunResult result = runToEnd(
        {KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", std::to_string(kLast), "--dest",
         dest()},
        [&](const std::string& line, pid_t pid) {
            if (stopAt.count(line) == 0 || stops >= 6)
                return;
            if (line != texts::kWaitingForPacket)
                stopAt.erase(line);
            std::this_thread::sleep_for(line == texts::kWaitingForPacket ? 300ms : 60ms);
            ::kill(pid, SIGSTOP);
            std::this_thread::sleep_for(30ms);
            ::kill(pid, SIGCONT);
            ++stops;
        },
        120s);

    ASSERT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
    EXPECT_GE(stops, 4);
    int retries = 0;
    for (const auto& line : result.out) retries += line.starts_with(texts::kRetryingPrefix) ? 1 : 0;
    std::printf("%d stops of 30 ms, %d programs asked for again\n", stops, retries);
    std::set<std::string> expected;
    for (const auto& entry : folder.entries()) {
        bool known = false;
        for (int number = 1; number <= kLast; ++number) {
            if (programFile(dest(), number).filename().string() != entry)
                continue;
            known = true;
            EXPECT_EQ(readFile(programFile(dest(), number)), sentFor(number))
                << "program " << number << " saved damaged";
        }
        EXPECT_TRUE(known) << "an unknown file: " << entry;
    }
    EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(result.out) << result.err;
    EXPECT_EQ(folder.entries().size(), static_cast<std::size_t>(kLast));
}

// Another client connected to our input port beside the device (a
// keyboard, a sequencer) sends a note, an MTC quarter frame and a program
// change every 10 ms from program 2's packet on, until a program is asked
// for again. JACK merges both connections into the port's one buffer, so
// its bytes land inside the device's messages, which come in a cycle's
// bytes at a time: each message it cuts must be refused and the program
// asked for again, and every file must hold exactly what the device sent.
TEST_F(FaultsOverJack, ASecondConnectionsBytesNeverGetIntoAFile) {
    auto device = startDevice("");  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    constexpr int kLast = 4;
    std::unique_ptr<ChildProcess> notes;
    bool connected = false;
    const RunResult result = runToEnd(
        {KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", std::to_string(kLast), "--dest",
         dest()},
        [&](const std::string& line, pid_t) {
            if (!notes && line == texts::kWaitingForPacket) {
                notes = std::make_unique<ChildProcess>(
                    std::vector<std::string>{KELVARA_JACK_NOTES_PROGRAM, "kelvara-in:in"},
                    ChildOutput::pipe(), ChildOutput::file(logs.file("jack_notes.err")));
                connected = notes->says("connected\n", 30s);
            } else if (notes && line.starts_with(texts::kRetryingPrefix) && notes->running()) {
                notes->stop();
            }
        },
        120s);
    if (notes)
        notes->stop();

    ASSERT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
    ASSERT_TRUE(connected) << ScratchDirectory::read(logs.file("jack_notes.err"));
    std::printf("%s", ScratchDirectory::read(logs.file("jack_notes.err")).c_str());
    int retries = 0;
    for (const auto& line : result.out) retries += line.starts_with(texts::kRetryingPrefix) ? 1 : 0;
    std::printf("%d programs asked for again\n", retries);
    EXPECT_GE(retries, 1) << "the other client's bytes went unnoticed: "
                          << testing::PrintToString(result.out);
    for (int number = 1; number <= kLast; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(readFile(programFile(dest(), number)), sentFor(number));
    }
    EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(result.out) << result.err;
    EXPECT_EQ(folder.entries().size(), static_cast<std::size_t>(kLast));
}

// A JACK server of this test's own, killed while the run is going: the run
// must not hang in the MIDI layer's close on the dead server.
class FaultsOverDyingServer : public FaultsOverJack {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_->startAsDefault()) << ScratchDirectory::read(logs.file("jackd.log"));
    }
    void TearDown() override { server_->stop(); }

    // One name per build tree (its tests run one at a time), so that a run
    // that never reached its TearDown leaves no more than one entry behind
    // in JACK's registry of servers.
    std::unique_ptr<JackServerProcess> server_ = std::make_unique<JackServerProcess>(
        JackServerProcess::nameBesideFixture("-dies"), logs.file("jackd.log"));
};

TEST_F(FaultsOverDyingServer, ServerKilledInTheMiddleOfARunEndsItAtOnce) {
    auto device = startDevice("instant");
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;

    const RunResult result = retrieve(200, [&](const std::string& line) {
        if (!killed && line == texts::retrieving(20)) {
            server_->kill();
            killed = true;
        }
    });

    ASSERT_TRUE(killed) << result.err;
    const std::set<int> saved =
        expectEndedWithNothingLost(result, 200, "JACK: the JACK server has gone away");
    // Everything answered before the server died was saved: 1 to 19 at
    // least, and perhaps 20, whose answer may have been on its way.
    ASSERT_GE(saved.size(), 19u);
    EXPECT_EQ(saved, firstPrograms(static_cast<int>(saved.size())));
    EXPECT_LE(saved.size(), 20u);
}

}  // namespace
}  // namespace kelvara::test
