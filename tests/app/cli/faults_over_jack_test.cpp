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
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/gsp2101/simulated/program_bank.h"
#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/jack_cycle_counter.h"
#include "tests/support/jack_server_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;

using namespace std::chrono_literals;

class FaultsOverJack : public ::testing::Test {
  protected:
    std::string dest() const { return folder.path().string() + "/"; }

    // gsp2101-sim on the server JACK_DEFAULT_SERVER names, ready to answer,
    // holding its answers at `holds` (see holdInDump); null when it did not
    // come up.
    std::unique_ptr<ChildProcess> startDevice(const std::string& options,
                                              const std::vector<std::string>& holds = {}) {
        std::vector<std::string> flags;
        for (const auto& hold : holds) {
            flags.push_back("--hold");
            flags.push_back(hold);
        }
        return startGsp2101Sim(KELVARA_SIM_PROGRAM, options, {},
                               ChildOutput::file(logs.file("gsp2101-sim.err")), flags);
    }

    // Waits for the device to hold at `hold`; a test whose fault would not
    // land where it is meant to fails here.
    static bool holdsAt(ChildProcess& device, const std::string& hold) {
        const bool held = device.says(holdingLine(hold), 30s);
        EXPECT_TRUE(held) << "the device never held at " << hold;
        return held;
    }

    // Runs programs 1 to `end`; `atLine` may kill something at a line of
    // standard output. Nothing may hang: the child is given up after a bound
    // well beyond its own time-outs.
    RunResult retrieve(int end, const std::function<void(const std::string&)>& atLine,
                       const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{KELVARA_RETRIEVE_PROGRAM, "--start", "1",   "--end",
                                      std::to_string(end),      "--dest",  dest()};
        args.insert(args.end(), more.begin(), more.end());
        return runToEnd(
            args, [&](const std::string& line, pid_t) { atLine(line); }, 60s);
    }

    // The run ended by itself at once when the device went: its last status
    // says so and names one of the device's ports, and no program waited for
    // a reply's time-out (which ends in "No response"); unless `lossFirst`,
    // no program was asked for again either, from `faultAt` on when it is
    // given (a line the run printed as the fault came: before it, a loaded
    // machine may have cost a program its bytes, which is asked for again).
    // The destination holds exactly the files it reported saved, each as the
    // device sent it, and the summary agrees; returns the programs saved.
    std::set<int> expectEndedWithNothingLost(const RunResult& result, int end,
                                             const std::string& why, bool lossFirst = false,
                                             const std::string& faultAt = "") {
        EXPECT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_FALSE(result.out.empty());
        if (!result.out.empty()) {
            EXPECT_EQ(result.out.back().rfind(texts::disconnected(why), 0), 0u)
                << result.out.back();
        }
        bool faultCame = faultAt.empty();
        for (const auto& line : result.out) {
            faultCame = faultCame || line == faultAt;
            EXPECT_NE(line, texts::kNoResponse);
            EXPECT_TRUE(lossFirst || !faultCame || !line.starts_with(texts::kRetryingPrefix))
                << line;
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
// the device holds the packet halfway, so the kill cuts it off there, and
// the run must end at program 2, which is not saved.
TEST_F(FaultsOverJack, DeviceKilledInTheMiddleOfAPacketEndsTheRunAtOnce) {
    const std::string halfway = holdInPacket(2, sim::algorithmPacket(1).size() / 2);
    auto device = startDevice("", {halfway});  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;
    const ScratchDirectory logs;
    const std::string midiLog = (logs.path() / "midi.log").string();

    const RunResult result =
        retrieve(20,
                 [&](const std::string& line) {
                     if (!killed && line == texts::kWaitingForPacket && holdsAt(*device, halfway)) {
                         device->kill(SIGKILL);
                         killed = true;
                     }
                 },
                 {"--log", midiLog});

    ASSERT_TRUE(killed) << result.err;
    // The MIDI log says which port went, as the service said it.
    const auto logged = ScratchDirectory::readLines(midiLog);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find(" port gone: input: JACK: ") != std::string::npos ||
               line.find(" port gone: output: JACK: ") != std::string::npos;
    })) << "no port gone in the log";
    // The dying client's last cycle may be a loss the driver sees before the
    // server says who went: then program 2 is asked for again, and the
    // disconnection ends that attempt.
    const std::set<int> saved = expectEndedWithNothingLost(result, 20, "JACK: ", true);
    EXPECT_NE(result.out.back().find("gsp2101-sim:gsp2101-"), std::string::npos)
        << result.out.back();
    EXPECT_EQ(saved, firstPrograms(1)) << testing::PrintToString(result.out) << result.err;
}

// Both of the device's ports disconnected from ours (by someone else, with
// jack_disconnect) while the device answers program 3, held in the middle
// of its dump: the run ends there, naming the port.
TEST_F(FaultsOverJack, BothPortsDisconnectedEndTheRunAtOnce) {
    const std::string inTheDump = holdInDump(3, sim::programDump(2).size() / 2);
    auto device = startDevice("", {inTheDump});  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool disconnected = false;
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(server, nullptr);

    const RunResult result = retrieve(20, [&](const std::string& line) {
        if (!disconnected && line == texts::retrieving(3) && holdsAt(*device, inTheDump)) {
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
    EXPECT_EQ(saved, firstPrograms(2)) << testing::PrintToString(result.out) << result.err;
}

// At cable speed, kelvara-retrieve itself is stopped now and then while
// the device's bytes stream in, as a loaded machine stops a program: its
// JACK clients miss cycles, and what the device would have sent then is
// lost. The device holds each answer hit at a point, the program is stopped
// there until the server has gone through cycles it missed, and the device
// goes on once it runs again. Whatever a stop lost must be noticed: each
// program hit is asked for again and saved whole, and no file ever holds a
// damaged answer.
TEST_F(FaultsOverJack, StopsOfTheProgramLoseBytesButNoFileIsDamaged) {
    constexpr int kLast = 8;
    // Into the dumps of 3 and 6, into the packets of 2, 5 and 8.
    std::map<int, std::string> stops;
    for (int number : {3, 6})
        stops[number] = holdInDump(number, sim::programDump(number - 1).size() / 3);
    for (int number : {2, 5, 8})
        stops[number] = holdInPacket(number, sim::algorithmPacket(number - 1).size() / 2);
    std::vector<std::string> holds;
    for (const auto& [number, hold] : stops) holds.push_back(hold);
    auto device = startDevice("", holds);  // at cable speed
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    const JackCycleCounter server;
    ASSERT_TRUE(server.ok());
    std::set<int> stopped;
    const RunResult result = runToEnd(
        {KELVARA_RETRIEVE_PROGRAM, "--start", "1", "--end", std::to_string(kLast), "--dest",
         dest()},
        [&](const std::string& line, pid_t pid) {
            for (const auto& [number, hold] : stops) {
                if (line != texts::retrieving(static_cast<unsigned>(number)) ||
                    stopped.contains(number) || !holdsAt(*device, hold))
                    continue;
                ::kill(pid, SIGSTOP);
                // Three cycles begun while it is stopped: it missed two at least.
                const bool missed = server.waitForCycles(3, 30s);
                ::kill(pid, SIGCONT);
                device->kill(SIGUSR1);
                EXPECT_TRUE(missed) << "the server went through no cycles";
                stopped.insert(number);
            }
        },
        120s);

    ASSERT_NE(result.exitStatus, -1) << "kelvara-retrieve hung and was killed";
    EXPECT_EQ(stopped.size(), stops.size());
    // Each stop cost the cycles it missed, and the program hit says so.
    for (const int number : stopped) {
        EXPECT_NE(std::find(result.out.begin(), result.out.end(),
                            texts::retrying(static_cast<unsigned>(number))),
                  result.out.end())
            << "program " << number << " lost bytes and was not asked for again\n"
            << testing::PrintToString(result.out);
    }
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

// Killed once the device has heard the request for program 20 and holds
// its answer: everything answered before, 1 to 19, is saved, and 20 is not.
TEST_F(FaultsOverDyingServer, ServerKilledInTheMiddleOfARunEndsItAtOnce) {
    const std::string beforeItsAnswer = "20:0";
    auto device = startDevice("instant", {beforeItsAnswer});
    ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    bool killed = false;

    const RunResult result = retrieve(200, [&](const std::string& line) {
        if (!killed && line == texts::retrieving(20) && holdsAt(*device, beforeItsAnswer)) {
            server_->kill();
            killed = true;
        }
    });

    ASSERT_TRUE(killed) << result.err;
    const std::set<int> saved = expectEndedWithNothingLost(
        result, 200, "JACK: the JACK server has gone away", false, texts::retrieving(20));
    EXPECT_EQ(saved, firstPrograms(19));
}

}  // namespace
}  // namespace kelvara::test
