// kelvara-send's command line: its values judged as the dialog judges a
// field, its reports on the standard streams, its exit status. The device is
// the in-process simulation (KELVARA_MIDI=sim, set by CTest).
#include <gtest/gtest.h>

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

class SendRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(SendRejects, ArgumentWithThePromptAndStatusTwo) {
    const RunResult result = sendFiles(GetParam().args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_TRUE(result.out.empty());
}

const std::string kSlotRange = "kelvara-send: Please enter an integer between 1 and 200.\n";
const std::string kPositive = "kelvara-send: Please enter a positive integer.\n";

INSTANTIATE_TEST_SUITE_P(
    Values, SendRejects,
    ::testing::Values(Rejected{{"--as", "0", "f"}, kSlotRange},
                      Rejected{{"--as", "201", "f"}, kSlotRange},
                      Rejected{{"--as=1x", "f"}, kPositive},
                      Rejected{{"--pause", "-1", "f"}, kPositive},
                      Rejected{{"--pause=60001", "f"},
                               "kelvara-send: Please enter an integer between 0 and 60000.\n"}));

TEST(Send, NoFileOrAnUnknownArgumentPrintsTheUsage) {
    for (const auto& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--as", "3"},
          std::vector<std::string>{"--bogus", "f"}, std::vector<std::string>{"f", "--as"}}) {
        const RunResult result = sendFiles(args);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find("Usage: kelvara-send [--as N] [--pause MS] FILE..."),
                  std::string::npos)
            << result.err;
    }
}

TEST(Send, HelpAndVersion) {
    const RunResult help = sendFiles({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    ASSERT_FALSE(help.out.empty());
    EXPECT_EQ(help.out.front(), "Usage: kelvara-send [--as N] [--pause MS] FILE...");

    const RunResult version = sendFiles({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::vector<std::string>{"kelvara-send 1.0.0.1"});
}

TEST(Send, SentFilesPrintTheirStatusesAndExitZero) {
    ScratchDirectory folder;
    const std::string one = writeBytes(folder, "one.gsp-2101", sentFor(1));
    // A file whose name looks like an option, after "--".
    const std::string two = writeBytes(folder, "-two.gsp-2101", sentFor(2));

    const RunResult result = sendFiles({"--as", "12", "--pause", "0", "--", one, two});

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              (std::vector<std::string>{texts::sending(one, 12), texts::sent(one, 12),
                                        texts::sending(two, 12), texts::sent(two, 12)}));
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
    EXPECT_EQ(result.err, "Error: " + texts::unableToSend(broken, texts::noF7AtEnd(0)) +
                              "\nkelvara-send: sent 1 of 2 files; not sent: " + broken + "\n");
}

TEST(Send, AnOutputThatCannotOpenIsTheRunsErrorBox) {
    ScratchDirectory folder;
    const std::string good = writeBytes(folder, "good.gsp-2101", sentFor(1));
    std::vector<std::string> args{"/usr/bin/env", "KELVARA_SIM=no-such-option",
                                  KELVARA_SEND_PROGRAM, good};
    const RunResult result = runToEnd(args);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Error: Unable to initialize MIDI output driver.  Can't proceed\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.empty());
}

}  // namespace
}  // namespace kelvara::test
