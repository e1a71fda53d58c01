// kelvara-send's command line: its values judged as the dialog judges a
// field, its reports on the standard streams, its exit status. The device is
// the in-process simulation (KELVARA_MIDI=sim, set by CTest).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "restore/send_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = restore::texts;

RunResult sendFiles(std::vector<std::string> args) {
    args.insert(args.begin(), KELVARA_SEND_PROGRAM);
    return runToEnd(args);
}

// The output named once it is open, before the first file goes.
const std::string kOutputLine =
    "kelvara-send: MIDI port (simulated device): output GSP-2101 (simulated)\n";

std::string writeBytes(const ScratchDirectory& folder, const std::string& name,
                       const Bytes& bytes) {
    const std::string path = folder.file(name);
    ScratchDirectory::write(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

struct Rejected {
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const Rejected& rejected, std::ostream* os) {
    for (const std::string& arg : rejected.args) *os << " '" << arg << "'";
}

class SendRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(SendRejects, TheCommandLineWithStatusTwoAndNothingSent) {
    const RunResult result = sendFiles(GetParam().args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_TRUE(result.out.empty());
}

std::string refused(const std::string& why) {
    return "kelvara-send: " + why + "\nTry 'kelvara-send --help'.\n";
}
const std::string kSlotRange = "kelvara-send: --as: Please enter an integer between 1 and 200.\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SendRejects,
    ::testing::Values(
        // The parser's refusals, in GNU's words.
        Rejected{{}, refused("missing file operand")},
        Rejected{{"--as", "3"}, refused("missing file operand")},
        Rejected{{"--bogus", "f"}, refused("unknown option '--bogus'")},
        Rejected{{"f", "-x"}, refused("invalid option -- 'x'")},
        Rejected{{"f", "--as"}, refused("option '--as' requires an argument")},
        // -p is kelvara-retrieve's --parents: --pause has no short option.
        Rejected{{"-p", "500", "f"}, refused("invalid option -- 'p'")},
        Rejected{{"--help=1"}, refused("option '--help' doesn't allow an argument")},
        // Values, judged as the dialog judges a field, named by their option.
        Rejected{{"--as", "0", "f"}, kSlotRange}, Rejected{{"-a201", "f"}, kSlotRange},
        Rejected{{"f", "--as=1x"}, "kelvara-send: --as: Please enter a positive integer.\n"},
        Rejected{{"--pause", "-1", "f"},
                 "kelvara-send: --pause: Please enter a positive integer.\n"},
        Rejected{{"--pa=60001", "f"},
                 "kelvara-send: --pause: Please enter an integer between 0 and 60000.\n"}));

TEST(Send, HelpAndVersion) {
    for (const char* help : {"--help", "-h", "-Vh"}) {
        const RunResult result = sendFiles({help});
        EXPECT_EQ(result.exitStatus, 0);
        ASSERT_FALSE(result.out.empty());
        EXPECT_EQ(result.out.front(), "Usage: kelvara-send [OPTION]... FILE...");
    }
    const RunResult version = sendFiles({"-V"});
    EXPECT_EQ(version.exitStatus, 0);
    // As GNU's programs say it: the version, the copyright, the licence.
    ASSERT_EQ(version.out.size(), 5u);
    EXPECT_EQ(version.out[0], "kelvara-send 1.0.0.1");
    EXPECT_TRUE(version.out[1].starts_with("Copyright (C) ")) << version.out[1];
    EXPECT_TRUE(version.out[2].starts_with("License ")) << version.out[2];
}

// Standard output on a full device: every output said to have failed, and
// status 1, whatever the program had to say; the file went out all the same.
TEST(Send, AFailedStandardOutputIsAWriteError) {
    ScratchDirectory folder;
    const std::string one = writeBytes(folder, "one.gsp-2101", sentFor(1));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-V"}, {"--list-ports"}, {"--pause=0", one}}) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                         KELVARA_SEND_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        const RunResult result = runToEnd(command);
        EXPECT_EQ(result.exitStatus, 1);
        if (args.size() > 1) {
            // Said once, when the first status failed; the file in hand went.
            EXPECT_EQ(result.err, kOutputLine +
                                      "kelvara-send: write error: No space left on device\n"
                                      "kelvara-send: sent 1 of 1 file\n");
            continue;
        }
        // With the reason when the last write is the one that failed.
        const std::string said = "kelvara-send: write error";
        EXPECT_TRUE(result.err.ends_with(said + ": No space left on device\n") ||
                    result.err.ends_with(said + "\n"))
            << result.err;
    }
}

TEST(Send, SentFilesPrintTheirStatusesAndExitZero) {
    ScratchDirectory folder;
    writeBytes(folder, "one.gsp-2101", sentFor(1));
    writeBytes(folder, "-two.gsp-2101", sentFor(2));
    const std::string one = "one.gsp-2101";
    const std::string two = "-two.gsp-2101";  // looks like an option: after "--"

    // Run in the folder, so that the names are given as typed there.
    const RunResult result =
        runToEnd({"/usr/bin/env", "-C", folder.path().string(), KELVARA_SEND_PROGRAM, "-a12", one,
                  "--pause", "0", "--", two});

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, kOutputLine + "kelvara-send: sent 2 of 2 files\n");
    EXPECT_EQ(result.out,
              (std::vector<std::string>{texts::sending(one, 12), texts::sent(one, 12),
                                        texts::sending(two, 12), texts::sent(two, 12)}));
}

// --verify: each slot read back and compared with what went into it; a
// device that stores something else makes the status 1 and is named.
TEST(Send, VerifyReadsEachSlotBackAndNamesOneThatDiffers) {
    ScratchDirectory folder;
    const std::string file = writeBytes(folder, "two.gsp-2101", sentFor(2));
    const std::string ports =
        "kelvara-send: MIDI ports (simulated device): input GSP-2101 (simulated), output GSP-2101 "
        "(simulated)\n";

    const RunResult good = sendFiles({"--verify", "--as", "7", file});
    EXPECT_EQ(good.exitStatus, 0) << good.err;
    EXPECT_EQ(good.err, ports + "kelvara-send: sent 1 of 1 file\n");
    EXPECT_EQ(good.out.back(), texts::verified(file, 7));

    // An answer spoiled on its way in is read again, not taken for the slot.
    const RunResult spoiled = runToEnd(
        {"/usr/bin/env", "KELVARA_SIM=instant,flip=2", KELVARA_SEND_PROGRAM, "--verify", file});
    EXPECT_EQ(spoiled.exitStatus, 0) << spoiled.err;
    EXPECT_EQ(spoiled.err, ports + "kelvara-send: sent 1 of 1 file\n");
    EXPECT_EQ(spoiled.out.back(), texts::verified(file, 2));

    const RunResult bad = runToEnd({"/usr/bin/env", "KELVARA_SIM=instant,bad-store=7",
                                    KELVARA_SEND_PROGRAM, "--verify", "-a7", file});
    EXPECT_EQ(bad.exitStatus, 1);
    const std::string mismatch = "kelvara-send: " + texts::notAsSent(file, 7, "at byte ");
    EXPECT_TRUE(bad.err.starts_with(ports + mismatch)) << bad.err;
    EXPECT_TRUE(bad.err.ends_with(
        ": the data\nkelvara-send: sent 1 of 1 file; not as sent on the device: " + file + "\n"))
        << bad.err;
}

TEST(Send, ABrokenFileIsReportedOthersAreSentAndTheStatusIsOne) {
    ScratchDirectory folder;
    const std::string good = writeBytes(folder, "good.gsp-2101", sentFor(4));
    Bytes cut = sentFor(1);
    cut.pop_back();
    const std::string broken = writeBytes(folder, "broken.gsp-2101", cut);

    const RunResult result = sendFiles({broken, good});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out,
              (std::vector<std::string>{texts::sending(good, 4), texts::sent(good, 4)}));
    EXPECT_EQ(result.err, "kelvara-send: " + texts::unableToSend(broken, texts::noF7AtEnd(0)) +
                              "\n" + kOutputLine +
                              "kelvara-send: sent 1 of 2 files; not sent: " + broken + "\n");
}

// On a terminal the progress is one line, rewritten in place and gone at
// the end; --quiet keeps only what went wrong and then the summary.
TEST(Send, ProgressOnATerminalQuietWithout) {
    ScratchDirectory folder;
    const std::string one = writeBytes(folder, "one.gsp-2101", sentFor(1));
    const std::string two = writeBytes(folder, "two.gsp-2101", sentFor(2));
    const TerminalResult terminal = runOnTerminal({KELVARA_SEND_PROGRAM, "--pause=0", one, two});
    EXPECT_EQ(terminal.exitStatus, 0) << terminal.text;
    EXPECT_NE(terminal.text.find("\r[1/2]"), std::string::npos);
    EXPECT_NE(terminal.text.find("\r[2/2]"), std::string::npos);
    EXPECT_EQ(terminalScreen(terminal.text),
              (std::vector<std::string>{kOutputLine.substr(0, kOutputLine.size() - 1),
                                        texts::sending(one, 1), texts::sent(one, 1),
                                        texts::sending(two, 2), texts::sent(two, 2),
                                        "kelvara-send: sent 2 of 2 files"}));

    Bytes cut = sentFor(1);
    cut.pop_back();
    const std::string broken = writeBytes(folder, "broken.gsp-2101", cut);
    const RunResult quiet = sendFiles({"--quiet", "--pause=0", broken, one});
    EXPECT_EQ(quiet.exitStatus, 1);
    EXPECT_TRUE(quiet.out.empty());
    EXPECT_EQ(quiet.err, "kelvara-send: " + texts::unableToSend(broken, texts::noF7AtEnd(0)) +
                             "\nkelvara-send: sent 1 of 2 files; not sent: " + broken + "\n");
    // Nothing wrong, nothing said: not even the summary.
    const TerminalResult quietTerminal =
        runOnTerminal({KELVARA_SEND_PROGRAM, "-q", "--pause=0", one});
    EXPECT_EQ(quietTerminal.exitStatus, 0);
    EXPECT_EQ(quietTerminal.text, "");
}

// The box's text, the MIDI layer's reason after it, in one line.
TEST(Send, AnOutputThatCannotOpenIsTheRunsErrorBoxWithItsReason) {
    ScratchDirectory folder;
    const std::string good = writeBytes(folder, "good.gsp-2101", sentFor(1));
    std::vector<std::string> args{"/usr/bin/env", "KELVARA_SIM=no-such-option",
                                  KELVARA_SEND_PROGRAM, good};
    const RunResult result = runToEnd(args);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "kelvara-send: Unable to initialize MIDI output driver.  Can't proceed: KELVARA_SIM: "
              "bad option 'no-such-option': unknown option\n"
              "kelvara-send: sent 0 of 1 file; not sent: " +
                  good + "\n");
    EXPECT_TRUE(result.out.empty());
}

}  // namespace
}  // namespace kelvara::test

namespace kelvara::test {
namespace {

Bytes bankOf(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// --list and --extract check a bank as a send does, open no port and send
// nothing; the extracted files are the program files a retrieval writes.
TEST(Send, ListAndExtractShowAndSplitABankWithoutSending) {
    ScratchDirectory folder;
    const std::string bank = writeBytes(
        folder, "bank.syx", bankOf({sim::unrelatedMessage(0), sentFor(1), sentFor(2), sentFor(3)}));
    const std::string one = writeBytes(folder, "one.gsp-2101", sentFor(1));
    const std::string skipped = "kelvara-send: " + texts::otherMakersSkipped(bank, 1) + "\n";

    const RunResult list = sendFiles({"--list", bank, one});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_EQ(list.err, skipped);
    const std::string line1 = "slot 1 \"Grand Hall\", no user-algorithm packet, " +
                              std::to_string(sentFor(1).size()) + " bytes";
    EXPECT_EQ(list.out,
              (std::vector<std::string>{
                  texts::bankProgram(bank, 1, 3) + ": " + line1,
                  texts::bankProgram(bank, 2, 3) +
                      ": slot 2 \"Plate  Shimmer\", with a user-algorithm packet, " +
                      std::to_string(sentFor(2).size()) + " bytes",
                  texts::bankProgram(bank, 3, 3) + ": slot 3 \"Back\\Slap\", no " +
                      "user-algorithm packet, " + std::to_string(sentFor(3).size()) + " bytes",
                  one + ": " + line1}));

    ScratchDirectory extracted;
    const std::string dest = extracted.path().string();
    const RunResult extract = sendFiles({"--extract", dest, "--as", "11", bank});
    EXPECT_EQ(extract.exitStatus, 0) << extract.err;
    EXPECT_EQ(extract.err, skipped);
    EXPECT_EQ(extract.out.size(), 3u);
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        Bytes expected = sentFor(number);
        expected[8] = static_cast<std::uint8_t>(9 + number);  // slots 11 to 13
        EXPECT_EQ(readFile(programFile(dest + "/", number, 10 + number)), expected);
    }
    EXPECT_EQ(extracted.entries().size(), 3u);

    // A broken bank is refused whole: nothing listed, nothing written.
    const std::string twice = writeBytes(folder, "twice.syx", bankOf({sentFor(1), sentFor(1)}));
    const std::string refusal =
        "kelvara-send: " +
        texts::unableToSend(twice, texts::inBank(twice, 2, texts::programTwice(1, 1))) + "\n";
    const RunResult badList = sendFiles({"--list", twice});
    EXPECT_EQ(badList.exitStatus, 1);
    EXPECT_EQ(badList.err, refusal);
    EXPECT_TRUE(badList.out.empty());
    ScratchDirectory none;
    const RunResult badExtract = sendFiles({"--extract=" + none.path().string(), twice});
    EXPECT_EQ(badExtract.exitStatus, 1);
    EXPECT_EQ(badExtract.err, refusal);
    EXPECT_TRUE(none.entries().empty());

    const RunResult both = sendFiles({"--list", "--extract", dest, bank});
    EXPECT_EQ(both.exitStatus, 2);
    EXPECT_EQ(both.err, refused("--list and --extract send nothing: give one"));
}

}  // namespace
}  // namespace kelvara::test
