// kelvara-retrieve's command line: its values judged as the dialog judges
// its fields, its reports on the standard streams, its exit status. The
// device is the in-process simulation (KELVARA_MIDI=sim, set by CTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

RunResult retrieve(std::vector<std::string> args) {
    args.insert(args.begin(), KELVARA_RETRIEVE_PROGRAM);
    return runToEnd(args);
}

struct Rejected {
    std::vector<std::string> args;
    std::string err;
};

class RetrieveRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(RetrieveRejects, ArgumentWithThePromptAndStatusTwo) {
    const RunResult result = retrieve(GetParam().args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_TRUE(result.out.empty());
}

const std::string kRange = "kelvara-retrieve: Please enter an integer between 1 and 200.\n";
const std::string kPositive = "kelvara-retrieve: Please enter a positive integer.\n";

INSTANTIATE_TEST_SUITE_P(
    Fields, RetrieveRejects,
    ::testing::Values(Rejected{{"--end", "250"}, kRange}, Rejected{{"--start", "0"}, kRange},
                      Rejected{{"--start=12a"}, kPositive}, Rejected{{"--start", "-1"}, kPositive},
                      Rejected{{"--end", ""}, kPositive},
                      Rejected{{"--save-as", "201"},
                               "kelvara-retrieve: Please enter an integer between 0 and 200.\n"},
                      // Only the first rejected value is reported.
                      Rejected{{"--start", "x", "--end", "999"}, kPositive}));

TEST(Retrieve, UnknownArgumentPrintsTheUsage) {
    const RunResult result = retrieve({"--bogus"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("unknown or incomplete argument '--bogus'"), std::string::npos);
    EXPECT_NE(result.err.find("Usage: kelvara-retrieve"), std::string::npos);
}

TEST(Retrieve, HelpAndVersion) {
    const RunResult help = retrieve({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    ASSERT_FALSE(help.out.empty());
    EXPECT_EQ(help.out.front().rfind("Usage: kelvara-retrieve [--start N]", 0), 0u);

    const RunResult version = retrieve({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::vector<std::string>{"kelvara-retrieve 1.0.0.1"});
}

TEST(Retrieve, StartAfterEndIsTheRunsErrorBox) {
    const RunResult result = retrieve({"--start", "6", "--end", "5"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Error: Start program number must be less than end program number\n");
    EXPECT_EQ(result.out, std::vector<std::string>{});  // "Ready." was the status already
}

TEST(Retrieve, SavedRangePrintsEachStatusOnceAndExitsZero) {
    ScratchDirectory folder;
    const RunResult result =
        retrieve({"--start", "2", "--end", "3", "--dest", folder.path().string() + "/"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");  // no progress lines: standard error is not a terminal
    EXPECT_EQ(result.out.front(), "Flushing input buffer...");
    EXPECT_EQ(result.out[1], "Retrieving data for program #2");
    EXPECT_EQ(folder.entries().size(), 2u);
}

TEST(Retrieve, MissingFolderIsSaidOnceBeforeAnyRequestAndStatusOne) {
    ScratchDirectory folder;
    const RunResult result =
        retrieve({"--end", "3", "--dest", folder.path().string() + "/not-there/"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Error: The destination folder " + folder.path().string() +
                              "/not-there does not exist.\n");
    EXPECT_EQ(result.out, std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara::test
