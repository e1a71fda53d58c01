// kelvara-send end to end: kelvara-retrieve and kelvara-send as programs,
// through a real JACK server against gsp2101-sim, which stores what it
// receives for as long as it runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "restore/send_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/gsp2101_sim_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = restore::texts;

// Drives the two programs as child processes against a gsp2101-sim of each test's own, and judges
// them three ways: by exit status and output lines, by the files that come back, and by the notes
// in the simulator's log. startDevice comes first in a test, since it sets both the log path that
// stored() reads and the process that TearDown stops. What a send stores stays in the simulator,
// so a later retrieve in the same test sees it. Two tests also step in while a send is running,
// through a callback on its output lines.
class SendOverJack : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so device may still be null here, when the simulator did not
    // come up.
    void TearDown() override {
        if (device) {
            EXPECT_TRUE(device->stop()) << "gsp2101-sim did not end cleanly";
        }
    }

    // The options are a comma-separated list such as "instant,flip=2"; an empty one leaves the
    // simulator at cable speed.
    void startDevice(const std::string& options) {
        logPath = logs.file("gsp2101.log");
        device = startGsp2101Sim(KELVARA_SIM_PROGRAM, options, logPath);
        ASSERT_NE(device, nullptr) << "gsp2101-sim did not come up";
    }

    // Both ends are included: 1 and 10 fetch ten programs. Callers pass dest with its trailing
    // slash.
    static RunResult retrieve(int start, int end, const std::string& dest) {
        return runToEnd({KELVARA_RETRIEVE_PROGRAM, "--start", std::to_string(start), "--end",
                         std::to_string(end), "--dest", dest});
    }

    // Takes args by value because the program's path is put in front of them. onLine gets an
    // output line and the child's pid while the child still runs, which lets a test signal it or
    // change the connections midway.
    static RunResult send(std::vector<std::string> args,
                          const std::function<void(const std::string&, pid_t)>& onLine = {}) {
        args.insert(args.begin(), KELVARA_SEND_PROGRAM);
        return runToEnd(args, onLine);
    }

    // The device's notes of what it stored, from its log.
    std::vector<std::string> stored() const {
        std::vector<std::string> lines;
        for (const std::string& line : ScratchDirectory::readLines(logPath)) {
            // rfind from position 0 can match only at the start of the line. Notes of ignored
            // messages are kept as well, so that a message the device refused upsets a test's
            // comparison instead of going unseen.
            if (line.rfind("stored ", 0) == 0 || line.rfind("ignored: ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Members are destroyed in reverse order, so device goes before the directory that holds its
    // log.
    ScratchDirectory logs;
    std::string logPath;
    std::unique_ptr<ChildProcess> device;
};

TEST_F(SendOverJack, ProgramsSentIntoOtherSlotsComeBackByteForByte) {
    startDevice("");  // cable speed
    ScratchDirectory originals;
    ScratchDirectory copies;
    const std::string from = originals.path().string() + "/";
    const std::string to = copies.path().string() + "/";
    const RunResult first = retrieve(1, 10, from);
    ASSERT_EQ(first.exitStatus, 0) << first.err;

    for (int number = 1; number <= 10; ++number) {
        const std::string path = programFile(from, number).string();
        const RunResult result = send({"--as", std::to_string(100 + number), path});
        ASSERT_EQ(result.exitStatus, 0) << number << ": " << result.err;
        // The whole output is compared: two lines for a file, both naming the slot given with --as
        // and not the program's own number.
        EXPECT_EQ(result.out, (std::vector<std::string>{texts::sending(path, 100u + number),
                                                        texts::sent(path, 100u + number)}));
    }
    const RunResult back = retrieve(101, 110, to);
    ASSERT_EQ(back.exitStatus, 0) << back.err;

    for (int number = 1; number <= 10; ++number) {
        SCOPED_TRACE(number);
        const Bytes original = readFile(programFile(from, number));
        EXPECT_EQ(original, sentFor(number));
        Bytes expected = original;
        // Bytes 7 and 8 hold the bank and the zero-based number, the only bytes that depend on the
        // slot. Slot 101 has index 100, which is 99 + 1; up to slot 110, index 109, it stays below
        // 128 and the bank is 0.
        expected[7] = 0x00;
        expected[8] = static_cast<std::uint8_t>(99 + number);
        EXPECT_EQ(readFile(programFile(to, number, 100 + number)), expected);
    }
    const auto notes = stored();
    EXPECT_EQ(notes.size(), 10u);
    // Slots 101 to 110 all begin with 1, so the prefix fits each expected note and no "ignored: "
    // one. It does not tell the slots apart; the files read back above do.
    EXPECT_TRUE(std::all_of(notes.begin(), notes.end(), [](const std::string& l) {
        return l.rfind("stored program 1", 0) == 0;
    })) << ::testing::PrintToString(notes);
}

TEST_F(SendOverJack, APacketLargerThanOneChunkArrivesWholeAndComesBack) {
    startDevice("instant");
    ScratchDirectory folder;
    Bytes content = sim::programDump(1);  // calls for a packet
    const Bytes packet = sim::algorithmPacket(1, 40000);
    // The packet follows its dump directly in one file, with nothing between them.
    content.insert(content.end(), packet.begin(), packet.end());
    const std::string path = folder.file("large.gsp-2101");
    ScratchDirectory::write(path, std::string(content.begin(), content.end()));

    const RunResult result = send({"--as", "60", path});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // content already includes the packet, so the dump's length is the difference. A single note
    // shows that the packet was taken together with its dump.
    EXPECT_EQ(stored(),
              std::vector<std::string>{"stored program 60: dump of " +
                                       std::to_string(content.size() - packet.size()) +
                                       " bytes and user-algorithm packet of 40000 bytes"});

    const std::string dest = folder.path().string() + "/back/";
    std::filesystem::create_directory(dest);
    ASSERT_EQ(retrieve(60, 60, dest).exitStatus, 0);
    Bytes expected = content;
    // Slot 60 has index 59 in bank 0. The packet behind the dump carries no slot and must come
    // back unchanged.
    expected[7] = 0x00;
    expected[8] = 59;
    EXPECT_EQ(readFile(programFile(dest, 2, 60)), expected);
}

// A bank over JACK: retrieved with --bank, sent back with --as into other
// slots, each program read back as sent; --list and --extract on it.
TEST_F(SendOverJack, ABankRetrievedSentIntoOtherSlotsAndReadBack) {
    startDevice("instant");
    ScratchDirectory folder;
    const std::string dir = folder.path().string() + "/";
    const std::string bank = folder.file("bank.syx");
    const RunResult backup = runToEnd({KELVARA_RETRIEVE_PROGRAM, "-e3", "-d", dir, "--bank", bank});
    ASSERT_EQ(backup.exitStatus, 0) << backup.err;
    Bytes expected;
    for (int number = 1; number <= 3; ++number) {
        const Bytes file = readFile(programFile(dir, number));
        expected.insert(expected.end(), file.begin(), file.end());
    }
    // The bank is the single program files joined in program order.
    EXPECT_EQ(readFile(bank), expected);

    const RunResult list = send({"--list", bank});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_EQ(list.out.size(), 3u);

    const RunResult sent = send({"--verify", "--as", "21", bank});
    ASSERT_EQ(sent.exitStatus, 0) << sent.err;
    // With --as 21 the programs of a bank take successive slots, 21, 22 and 23, so the last line
    // names program 3 of 3 in slot 23.
    EXPECT_EQ(sent.out.back(), texts::verified(texts::bankProgram(bank, 3, 3), 23));
    // Reading back for --verify stores nothing, so the count stays at one note a program.
    EXPECT_EQ(stored().size(), 3u);

    const std::string extracted = dir + "extracted/";
    std::filesystem::create_directory(extracted);
    ASSERT_EQ(send({"--extract", extracted, bank}).exitStatus, 0);
    for (int number = 1; number <= 3; ++number) {
        // Extracted programs keep their own numbers: --as changed what was sent, not the bank
        // file.
        EXPECT_EQ(readFile(programFile(extracted, number)), sentFor(number)) << number;
    }
}

// A backup proved over JACK: --verify outvotes a byte the device changed in
// its first answer, a send --verify reads its slot back, and --compare then
// names the slot the restore changed.
TEST_F(SendOverJack, AVerifiedBackupARestoreReadBackAndACompare) {
    startDevice("instant,flip=2");
    ScratchDirectory folder;
    const std::string dir = folder.path().string();
    const RunResult backup =
        runToEnd({KELVARA_RETRIEVE_PROGRAM, "-e3", "--verify", "-d", dir + "/"});
    ASSERT_EQ(backup.exitStatus, 0) << backup.err;
    EXPECT_EQ(readFile(programFile(dir + "/", 2)), sentFor(2));

    const std::string one = programFile(dir + "/", 1).string();
    // Program 1 goes into slot 3, while the folder still holds the old program 3; the compare
    // below relies on this difference.
    const RunResult restore = send({"--verify", "--as", "3", one});
    EXPECT_EQ(restore.exitStatus, 0) << restore.err;
    EXPECT_EQ(restore.out.back(), texts::verified(one, 3));

    const RunResult compare = runToEnd({KELVARA_RETRIEVE_PROGRAM, "-e3", "--compare", dir});
    // A difference found gives status 1, though the comparison itself ran to its end.
    EXPECT_EQ(compare.exitStatus, 1);
    EXPECT_TRUE(
        compare.err.ends_with("kelvara-retrieve: compared 3 programs: 2 the same; differ: 3\n"))
        << compare.err;
}

TEST_F(SendOverJack, CtrlCStopsAfterTheFileInHand) {
    startDevice("instant");
    ScratchDirectory folder;
    std::vector<std::string> files;
    for (int number = 1; number <= 3; ++number) {
        const Bytes bytes = sentFor(number);
        files.push_back(folder.file("p" + std::to_string(number) + ".gsp-2101"));
        ScratchDirectory::write(files.back(), std::string(bytes.begin(), bytes.end()));
    }
    bool interrupted = false;

    const RunResult result = send({"--pause", "500", files[0], files[1], files[2]},
                                  [&](const std::string& line, pid_t pid) {
                                      // The signal goes out on the "sending" line, while the first
                                      // file is in hand; the flag keeps it to one signal.
                                      if (!interrupted && line == texts::sending(files[0], 1)) {
                                          interrupted = true;
                                          kill(pid, SIGINT);
                                      }
                                  });

    // 130 is 128 plus 2, the number of SIGINT, as a shell reports a program ended by it.
    EXPECT_EQ(result.exitStatus, 130);
    // The first file is still reported sent before the stop, and the other two are not mentioned
    // as sending.
    EXPECT_EQ(result.out,
              (std::vector<std::string>{texts::sending(files[0], 1), texts::sent(files[0], 1),
                                        texts::stopped(files[0])}));
    EXPECT_EQ(stored(), std::vector<std::string>{"stored program 1: dump of " +
                                                 std::to_string(sentFor(1).size()) + " bytes"});
}

// The device's input disconnected from ours after the first file: the next
// file is not sent into nothing and reported sent; the send ends there,
// naming the port.
TEST_F(SendOverJack, ADisconnectedDeviceEndsTheSendAndNothingMoreIsReportedSent) {
    startDevice("instant");
    ScratchDirectory folder;
    std::vector<std::string> files;
    for (int number = 1; number <= 3; ++number) {
        const Bytes bytes = sentFor(number);
        files.push_back(folder.file("p" + std::to_string(number) + ".gsp-2101"));
        ScratchDirectory::write(files.back(), std::string(bytes.begin(), bytes.end()));
    }
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // jack_disconnect needs the server's name, and a null pointer must not reach the strings of
    // its argument list.
    ASSERT_NE(server, nullptr);
    bool disconnected = false;

    const RunResult result =
        send({"--pause", "500", files[0], files[1], files[2]}, [&](const std::string& line, pid_t) {
            // Acts on the first file's "sent" line, so the cut falls into the pause before the
            // second file.
            if (disconnected || line != texts::sent(files[0], 1))
                return;
            ChildProcess cut(
                {"jack_disconnect", "-s", server, "kelvara-out:out", "gsp2101-sim:gsp2101-in"},
                ChildOutput::null(), ChildOutput::null());
            // Waits for the tool to end, so that the flag is set only after it has had its time to
            // cut the connection.
            cut.waitFor(std::chrono::seconds(30));
            disconnected = true;
        });

    // Without this, a callback that never ran would leave the checks below judging a send nobody
    // disturbed.
    ASSERT_TRUE(disconnected) << result.err;
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_FALSE(std::count(result.out.begin(), result.out.end(), texts::sent(files[1], 2)))
        << testing::PrintToString(result.out);
    EXPECT_NE(
        result.err.find(texts::unableToSend(files[1],
                                            "MIDI device disconnected: JACK: the connection to "
                                            "gsp2101-sim:gsp2101-in was broken")),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("kelvara-send: sent 1 of 3 files"), std::string::npos) << result.err;
    // The device's own log agrees with the "1 of 3" reported: the first program arrived whole and
    // nothing came after it.
    EXPECT_EQ(stored(), std::vector<std::string>{"stored program 1: dump of " +
                                                 std::to_string(sentFor(1).size()) + " bytes"});
}

}  // namespace
}  // namespace kelvara::test
