// kelvara-retrieve's command line: its options read as GNU programs read
// theirs, its values judged as the dialog judges its fields, its reports on
// the standard streams, its exit status, its stop signals. The device is the
// in-process simulation (KELVARA_MIDI=sim, KELVARA_SIM=instant, set by
// CTest).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "retrieval/run_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

namespace texts = retrieval::texts;

RunResult retrieve(std::vector<std::string> args) {
    args.insert(args.begin(), KELVARA_RETRIEVE_PROGRAM);
    return runToEnd(args);
}

// "DIR" in an argument stands for the test's folder, with its separator.
std::vector<std::string> withFolder(std::vector<std::string> args, const ScratchDirectory& folder) {
    for (std::string& arg : args) {
        if (const auto at = arg.find("DIR"); at != std::string::npos) {
            arg.replace(at, 3, folder.path().string() + "/");
        }
    }
    return args;
}

std::vector<unsigned> programsAskedFor(const std::vector<std::string>& out) {
    std::vector<unsigned> programs;
    for (const std::string& line : out) {
        if (line.starts_with(texts::kRetrievingPrefix)) {
            programs.push_back(std::stoul(line.substr(sizeof texts::kRetrievingPrefix - 1)));
        }
    }
    return programs;
}

struct CommandLine {
    std::vector<std::string> args;
    int status;
    std::string err;                 // standard error, whole
    std::vector<unsigned> programs;  // asked for, in order
};

void PrintTo(const CommandLine& line, std::ostream* os) {
    for (const std::string& arg : line.args) *os << " '" << arg << "'";
}

class RetrieveCommandLine : public ::testing::TestWithParam<CommandLine> {};

TEST_P(RetrieveCommandLine, IsReadAsGnuProgramsReadTheirs) {
    ScratchDirectory folder;
    const RunResult result = retrieve(withFolder(GetParam().args, folder));
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(programsAskedFor(result.out), GetParam().programs);
    EXPECT_EQ(folder.entries().size(), GetParam().status == 0 ? GetParam().programs.size() : 0u);
}

std::string refused(const std::string& why) {
    return "kelvara-retrieve: " + why + "\nTry 'kelvara-retrieve --help'.\n";
}
std::string rejected(const std::string& option, const std::string& prompt) {
    return "kelvara-retrieve: " + option + ": " + prompt + "\n";
}
// A run names its ports before the flush and ends with its summary.
const std::string kPortsLine =
    "kelvara-retrieve: MIDI ports (simulated device): input GSP-2101 (simulated), output GSP-2101 "
    "(simulated)\n";
std::string ran(const std::string& summary) {
    return kPortsLine + "kelvara-retrieve: " + summary + "\n";
}
const std::string kPositive = "Please enter a positive integer.";
const std::string kRange = "Please enter an integer between 1 and 200.";

INSTANTIATE_TEST_SUITE_P(
    Table, RetrieveCommandLine,
    ::testing::Values(
        // Accepted: short options with their values attached or apart,
        // long ones with "=" or apart, abbreviated, the last one winning.
        CommandLine{{"-s2", "-e", "3", "-dDIR"}, 0, ran("saved 2 of 2 programs"), {2, 3}},
        CommandLine{{"--st=4", "--en", "4", "--dest=DIR"}, 0, ran("saved 1 of 1 program"), {4}},
        CommandLine{{"-e2", "-s", "7", "--start", "1", "-d", "DIR", "--"},
                    0,
                    ran("saved 2 of 2 programs"),
                    {1, 2}},
        // Refused by the parser, in GNU's words, with no run.
        CommandLine{{"--x"}, 2, refused("unknown option '--x'"), {}},
        CommandLine{{"--bogus=1"}, 2, refused("unknown option '--bogus=1'"), {}},
        CommandLine{{"-x"}, 2, refused("invalid option -- 'x'"), {}},
        CommandLine{{"-Vx"}, 2, refused("invalid option -- 'x'"), {}},
        CommandLine{{"--start"}, 2, refused("option '--start' requires an argument"), {}},
        CommandLine{{"--sta"}, 2, refused("option '--start' requires an argument"), {}},
        CommandLine{{"-e3", "-s"}, 2, refused("option requires an argument -- 's'"), {}},
        CommandLine{{"--help=yes"}, 2, refused("option '--help' doesn't allow an argument"), {}},
        CommandLine{{"--s", "3"},
                    2,
                    refused("option '--s' is ambiguous; possibilities: '--start' '--save-as'"),
                    {}},
        CommandLine{{"extra"}, 2, refused("extra operand 'extra'"), {}},
        CommandLine{{"--", "-s", "3"}, 2, refused("extra operand '-s'"), {}},
        // Values the dialog's fields would reject, named by their option;
        // only the first rejected one is reported.
        CommandLine{{"--end", "250"}, 2, rejected("--end", kRange), {}},
        CommandLine{{"-s0"}, 2, rejected("--start", kRange), {}},
        CommandLine{{"--start=12a"}, 2, rejected("--start", kPositive), {}},
        CommandLine{{"-s", "-1"}, 2, rejected("--start", kPositive), {}},
        CommandLine{{"--end="}, 2, rejected("--end", kPositive), {}},
        CommandLine{
            {"-a201"}, 2, rejected("--save-as", "Please enter an integer between 0 and 200."), {}},
        CommandLine{{"--start", "x", "--end", "999"}, 2, rejected("--start", kPositive), {}},
        // A port name that matches none refuses the run on the simulated
        // device too, as on every driver.
        CommandLine{{"--in", "umc"},
                    1,
                    "kelvara-retrieve: Unable to initialize MIDI input driver.  Can't proceed: "
                    "simulated device: no port named like 'umc' (there are: GSP-2101 "
                    "(simulated))\n",
                    {}},
        CommandLine{{"--out", "umc"},
                    1,
                    "kelvara-retrieve: Unable to initialize MIDI output driver.  Can't proceed: "
                    "simulated device: no port named like 'umc' (there are: GSP-2101 "
                    "(simulated))\n",
                    {}},
        CommandLine{{"--in", "gsp-2101 (SIMULATED)", "--out", "simul", "-dDIR"},
                    0,
                    ran("saved 1 of 1 program"),
                    {1}},
        // A list in place of the range: each program once, in increasing
        // order; a bad list is refused naming its bad part, and so is the
        // list beside the range's options, before anything is opened.
        CommandLine{
            {"--programs=5,2-3,3,150", "-dDIR"}, 0, ran("saved 4 of 4 programs"), {2, 3, 5, 150}},
        CommandLine{
            {"--prog", "250", "-dDIR"}, 2, rejected("--programs", "\"250\": " + kRange), {}},
        CommandLine{
            {"--programs=2,,5"}, 2, rejected("--programs", "item 2 of \"2,,5\" is empty."), {}},
        CommandLine{{"--programs=6-4"},
                    2,
                    rejected("--programs", "\"6-4\" runs backwards: write 4-6."),
                    {}},
        CommandLine{{"--programs=2,x"}, 2, rejected("--programs", "\"x\": " + kPositive), {}},
        CommandLine{{"--programs=2", "-e", "3"},
                    2,
                    refused("--programs names the programs: --end has no place beside it"),
                    {}},
        CommandLine{{"-s1", "--programs=2"},
                    2,
                    refused("--programs names the programs: --start has no place beside it"),
                    {}},
        // The start after the end is an argument the run cannot take too.
        CommandLine{{"-s", "6", "-e", "5"},
                    2,
                    "kelvara-retrieve: Start program number must be less than end program "
                    "number\n",
                    {}}));

// Help wins over the version, wherever each is given.
TEST(Retrieve, HelpAndVersion) {
    for (const auto& args : {std::vector<std::string>{"--he"}, std::vector<std::string>{"-Vh"},
                             std::vector<std::string>{"--version", "-s", "0", "--help"}}) {
        const RunResult help = retrieve(args);
        EXPECT_EQ(help.exitStatus, 0);
        ASSERT_FALSE(help.out.empty());
        EXPECT_EQ(help.out.front(), "Usage: kelvara-retrieve [OPTION]...");
        EXPECT_EQ(help.err, "");
    }
    const RunResult version = retrieve({"-V"});
    EXPECT_EQ(version.exitStatus, 0);
    // As GNU's programs say it: the version, the copyright, the licence.
    ASSERT_EQ(version.out.size(), 5u);
    EXPECT_EQ(version.out[0], "kelvara-retrieve 1.0.0.1");
    EXPECT_TRUE(version.out[1].starts_with("Copyright (C) ")) << version.out[1];
    EXPECT_TRUE(version.out[2].starts_with("License ")) << version.out[2];
}

// Standard output on a full device: every output said to have failed, and
// status 1, whatever the program had to say. A run is stopped by it as by
// a stop signal, and says so once: here its first status failed, in the
// flush, so no program was asked for.
TEST(Retrieve, AFailedStandardOutputIsAWriteError) {
    ScratchDirectory folder;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"-V"},
                                                 {"--list-ports"},
                                                 {"-e2", "-d", folder.path().string() + "/"}}) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                         KELVARA_RETRIEVE_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        const RunResult result = runToEnd(command);
        EXPECT_EQ(result.exitStatus, 1);
        if (args.size() > 1) {
            EXPECT_EQ(result.err,
                      kPortsLine +
                          "kelvara-retrieve: write error: No space left on device\n"
                          "kelvara-retrieve: saved 0 of 2 programs; not reached: 1, 2\n");
            continue;
        }
        // With the reason when the last write is the one that failed.
        const std::string said = "kelvara-retrieve: write error";
        EXPECT_TRUE(result.err.ends_with(said + ": No space left on device\n") ||
                    result.err.ends_with(said + "\n"))
            << result.err;
    }
    EXPECT_TRUE(folder.entries().empty());
}

// A reader that goes away in the middle of a run (`| sed .../q`, as `| head`
// does): the program in hand is finished and saved, no further program is
// asked for, and the run ends with a write error, its summary and status 1,
// not killed by SIGPIPE.
TEST(Retrieve, AReaderThatGoesAwayEndsTheRunAfterTheProgramInHand) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    const RunResult result = runToEnd(
        {"/bin/sh", "-c",
         "{ \"$0\" \"$@\"; echo \"exit $?\" >&2; } | sed '/^Retrieving data for program #2$/q'",
         "/usr/bin/env", "KELVARA_SIM=", KELVARA_RETRIEVE_PROGRAM, "-e8", "-d", dest});
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), texts::retrieving(2));
    // The reader is gone once program 2's request is out (on a loaded
    // machine sed may take a program's time longer to end).
    const std::size_t saved = folder.entries().size();
    ASSERT_TRUE(saved >= 2 && saved < 8) << result.err;
    for (int program = 1; program <= static_cast<int>(saved); ++program) {
        EXPECT_EQ(readFile(programFile(dest, program)), sentFor(program)) << program;
    }
    EXPECT_EQ(result.err, kPortsLine +
                              "kelvara-retrieve: write error: Broken pipe\n"
                              "kelvara-retrieve: saved " +
                              std::to_string(saved) + " of 8 programs; not reached: " +
                              std::to_string(saved + 1) + "-8\nexit 1\n");
}

TEST(Retrieve, SavedRangePrintsEachStatusOnce) {
    ScratchDirectory folder;
    const RunResult result =
        retrieve({"--start", "2", "--end", "3", "--dest", folder.path().string() + "/"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    ASSERT_EQ(result.out.size(), 10u);
    EXPECT_EQ(result.out.front(), texts::kFlushing);
    EXPECT_EQ(result.out[1], texts::retrieving(2));
    EXPECT_EQ(result.out.back(), texts::saved(programFile(folder.path().string() + "/", 3)));
}

// On a terminal the progress is one line, rewritten in place: what stays
// on the screen is what the run writes without a terminal, line for line,
// with no count left inside a line nor after the summary.
TEST(Retrieve, ProgressOnATerminalIsOneLineRewrittenInPlace) {
    ScratchDirectory folder;
    const std::vector<std::string> args{KELVARA_RETRIEVE_PROGRAM, "-e3", "-d",
                                        folder.path().string() + "/"};
    const TerminalResult terminal = runOnTerminal(args);
    EXPECT_EQ(terminal.exitStatus, 0) << terminal.text;
    for (const char* count : {"\r[1/3]", "\r[2/3]", "\r[3/3]"}) {
        EXPECT_NE(terminal.text.find(count), std::string::npos) << count;
    }

    const RunResult plain = retrieve({args.begin() + 1, args.end()});
    std::vector<std::string> lines{kPortsLine.substr(0, kPortsLine.size() - 1)};
    lines.insert(lines.end(), plain.out.begin(), plain.out.end());
    lines.push_back("kelvara-retrieve: saved 3 of 3 programs");
    EXPECT_EQ(terminalScreen(terminal.text), lines);
}

// --quiet: what went wrong and the summary, nothing else, on a terminal too.
TEST(Retrieve, QuietSaysOnlyWhatWentWrongAndTheSummary) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    std::filesystem::create_directory(programFile(dest, 1));  // where the file would go
    const RunResult result = retrieve({"-q", "-e2", "-d", dest});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err, "kelvara-retrieve: Unable to open output file " +
                              programFile(dest, 1).string() +
                              ": Is a directory\n"
                              "kelvara-retrieve: saved 1 of 2 programs; not saved: 1\n");

    // Nothing wrong, nothing said, as quiet GNU tools do: cron mails nothing.
    const TerminalResult terminal =
        runOnTerminal({KELVARA_RETRIEVE_PROGRAM, "--quiet", "-s2", "-e3", "-d", dest});
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(terminal.text, "");
}

// The device as KELVARA_SIM sets it up, for one run.
RunResult retrieveFrom(const std::string& simOptions, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/usr/bin/env", "KELVARA_SIM=" + simOptions, KELVARA_RETRIEVE_PROGRAM});
    return runToEnd(args);
}

struct QuietRun {
    std::string simOptions;
    std::vector<std::string> args;  // after -q
    int status;
    std::string err;  // whole
};

void PrintTo(const QuietRun& run, std::ostream* os) {
    *os << run.simOptions;
}

class RetrieveQuiet : public ::testing::TestWithParam<QuietRun> {};

// --quiet: a program asked for again that came whole the second time, or
// outvoted by two answers that agree, went right: nothing is said. (The
// endings that wait out the device's reply time, each program that went
// wrong named with its reason: kelvara_console_endings_test, on the virtual
// clock.)
TEST_P(RetrieveQuiet, SaysNothingOfAProgramThatCameRightInTheEnd) {
    ScratchDirectory folder;
    std::vector<std::string> args = withFolder(GetParam().args, folder);
    args.insert(args.begin(), "-q");
    const RunResult result = retrieveFrom(GetParam().simOptions, args);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RetrieveQuiet,
    ::testing::Values(QuietRun{"instant,lose=2", {"-e3", "-dDIR"}, 0, ""},
                      QuietRun{"instant,flip=2", {"-e3", "--verify", "-dDIR"}, 0, ""}));

// --compare --quiet: the program that differs, and where.
TEST(Retrieve, QuietComparisonSaysWhereAProgramDiffers) {
    ScratchDirectory folder;
    const std::string dir = folder.path().string();
    ASSERT_EQ(retrieve(withFolder({"-e3", "-dDIR"}, folder)).exitStatus, 0);
    std::filesystem::remove(programFile(dir + "/", 3));

    const RunResult result = retrieveFrom("instant,flip=2", {"-q", "-e3", "--compare", dir});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.empty());
    const std::string differs =
        "kelvara-retrieve: " + texts::differsFrom(2, programFile(dir + "/", 2), "at byte ");
    EXPECT_TRUE(result.err.starts_with(differs)) << result.err;
    EXPECT_NE(result.err.find(": the data\nkelvara-retrieve: " + texts::noFileFor(3, dir) +
                              "\nkelvara-retrieve: compared 3 programs: 1 the same; differ: 2; "
                              "no file: 3\n"),
              std::string::npos)
        << result.err;
}

// --verify: a byte changed in the device's first answer is outvoted by the
// next two, and the file holds what the device holds.
TEST(Retrieve, VerifySavesWhatTwoAnswersAgreeOn) {
    ScratchDirectory folder;
    const RunResult result =
        retrieveFrom("instant,flip=2", withFolder({"-e3", "--verify", "-dDIR"}, folder));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, ran("saved 3 of 3 programs"));
    const std::string dest = folder.path().string() + "/";
    EXPECT_EQ(readFile(programFile(dest, 2)), sentFor(2));
    EXPECT_NE(std::find(result.out.begin(), result.out.end(), texts::askingAThirdTime(2)),
              result.out.end());
    EXPECT_EQ(result.out.back(), texts::savedVerified(programFile(dest, 3), 2, 2));
}

// --compare: a line a program, a summary, nothing written; 0 when every
// program is the same, 1 when one is not, 2 for an argument refused.
TEST(Retrieve, CompareSaysWhichProgramsAreTheSameAndWritesNothing) {
    ScratchDirectory folder;
    const std::string dir = folder.path().string();
    ASSERT_EQ(retrieve(withFolder({"-e3", "-dDIR"}, folder)).exitStatus, 0);
    const auto before = folder.entries();

    const RunResult same = retrieve({"-e3", "--compare=" + dir});
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.err, ran("compared 3 programs: 3 the same"));
    EXPECT_EQ(same.out.back(), texts::sameAs(3, programFile(dir + "/", 3)));

    const RunResult changed = retrieveFrom("instant,flip=2", {"-e3", "--compare", dir});
    EXPECT_EQ(changed.exitStatus, 1);
    EXPECT_EQ(changed.err, ran("compared 3 programs: 2 the same; differ: 2"));
    EXPECT_NE(std::find_if(changed.out.begin(), changed.out.end(),
                           [&](const std::string& line) {
                               return line.starts_with(texts::differsFrom(
                                          2, programFile(dir + "/", 2), "at byte ")) &&
                                      line.ends_with(": the data");
                           }),
              changed.out.end());
    EXPECT_EQ(folder.entries(), before);

    const RunResult missing = retrieve({"--compare=" + dir + "/none"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.err,
              "kelvara-retrieve: --compare: the folder " + dir + "/none does not exist\n");
    // A loop of links is there, and cannot be read.
    std::filesystem::create_symlink(dir + "/loop", dir + "/loop2");
    std::filesystem::create_symlink(dir + "/loop2", dir + "/loop");
    const RunResult loop = retrieve({"--compare=" + dir + "/loop"});
    EXPECT_EQ(loop.exitStatus, 2);
    EXPECT_EQ(loop.err, "kelvara-retrieve: --compare: the folder " + dir +
                            "/loop cannot be read: Too many levels of symbolic links\n");
    std::filesystem::remove(dir + "/loop");
    std::filesystem::remove(dir + "/loop2");
    // A file that is not a program file is named, and counted.
    const std::uintmax_t size = std::filesystem::file_size(programFile(dir + "/", 3));
    std::filesystem::resize_file(programFile(dir + "/", 3), 200000);
    const RunResult padded = retrieve({"-e3", "--compare", dir});
    EXPECT_EQ(padded.exitStatus, 1);
    EXPECT_EQ(padded.err, ran("compared 3 programs: 2 the same; bad file: 3"));
    EXPECT_EQ(padded.out.back(),
              texts::notComparedWith(3, programFile(dir + "/", 3), texts::backupTooLong(131070)));
    std::filesystem::resize_file(programFile(dir + "/", 3), size);

    // A list compares those programs alone.
    const RunResult listed = retrieveFrom("instant,flip=2", {"--programs=2,3", "--compare", dir});
    EXPECT_EQ(listed.exitStatus, 1);
    EXPECT_EQ(listed.err, ran("compared 2 programs: 1 the same; differ: 2"));

    const RunResult withDest = retrieve({"--compare=" + dir, "-d", dir});
    EXPECT_EQ(withDest.exitStatus, 2);
    EXPECT_EQ(withDest.err, refused("--compare writes nothing: --dest has no place beside it"));
    EXPECT_EQ(folder.entries(), before);
}

TEST(Retrieve, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    std::filesystem::create_directory(programFile(dest, 1));  // where the file would go
    const RunResult result = retrieve({"-e2", "-d", dest});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, kPortsLine + "kelvara-retrieve: Unable to open output file " +
                              programFile(dest, 1).string() +
                              ": Is a directory\n"
                              "kelvara-retrieve: saved 1 of 2 programs; not saved: 1\n");
}

// --bank: the programs saved, and only those, back to back in program
// order, written once the run has ended and named in the summary.
TEST(Retrieve, BankHoldsExactlyTheProgramsSavedInProgramOrder) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    std::filesystem::create_directory(programFile(dest, 2));  // program 2 is not saved
    const std::string bank = folder.file("bank.syx");
    const RunResult result = retrieve({"--programs", "3,2,1", "-d", dest, "--bank", bank});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.ends_with(
        "kelvara-retrieve: saved 2 of 3 programs; not saved: 2; bank " + bank + ": 2 programs\n"))
        << result.err;
    Bytes expected = sentFor(1);
    const Bytes third = sentFor(3);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(readFile(bank), expected);

    // A bank that cannot be written is said, and makes the status 1.
    const std::string nowhere = folder.file("none/bank.syx");
    const RunResult unwritten = retrieve({"-e1", "-d", dest, "--bank", nowhere});
    EXPECT_EQ(unwritten.exitStatus, 1);
    EXPECT_EQ(unwritten.err, kPortsLine + "kelvara-retrieve: Unable to open output file " +
                                 nowhere +
                                 ": No such file or directory\n"
                                 "kelvara-retrieve: saved 1 of 1 program; bank " +
                                 nowhere + " not written\n");

    const RunResult compared = retrieve({"--compare", dest, "--bank", bank});
    EXPECT_EQ(compared.exitStatus, 2);
    EXPECT_TRUE(compared.err.starts_with(
        "kelvara-retrieve: --compare writes nothing: --bank has no place beside it\n"))
        << compared.err;
}

// A second file of the same folder that cannot be opened ends the run: one
// message for it, and the summary says what was not reached.
TEST(Retrieve, ASecondFileThatCannotBeOpenedEndsTheRun) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    for (const int program : {1, 3}) std::filesystem::create_directory(programFile(dest, program));
    const RunResult result = retrieve({"-e5", "-d", dest});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, kPortsLine + "kelvara-retrieve: Unable to open output file " +
                              programFile(dest, 1).string() +
                              ": Is a directory\n"
                              "kelvara-retrieve: Unable to open output file " +
                              programFile(dest, 3).string() +
                              ": Is a directory\n"
                              "kelvara-retrieve: saved 1 of 5 programs; not saved: 1, 3; "
                              "not reached: 4, 5\n");
}

TEST(Retrieve, MissingFolderIsSaidOnceBeforeAnyRequestAndStatusOne) {
    ScratchDirectory folder;
    const RunResult result =
        retrieve({"--end", "3", "--dest", folder.path().string() + "/not-there/"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "kelvara-retrieve: The destination folder " + folder.path().string() +
                              "/not-there does not exist.\n"
                              "kelvara-retrieve: saved 0 of 3 programs; not reached: 1-3\n");
    EXPECT_EQ(result.out, std::vector<std::string>{});
}

// -d names a folder, with or without its separator; a file's name is no
// folder (and no prefix of file names); --parents makes a missing one.
TEST(Retrieve, TheDestinationIsAlwaysAFolder) {
    ScratchDirectory folder;
    const std::string file = folder.file("a-file");
    ScratchDirectory::write(file, "x");
    const RunResult intoFile = retrieve({"-e2", "-d", file});
    EXPECT_EQ(intoFile.exitStatus, 1);
    EXPECT_EQ(intoFile.err, "kelvara-retrieve: The destination folder " + file +
                                " is not a folder.\n"
                                "kelvara-retrieve: saved 0 of 2 programs; not reached: 1, 2\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"a-file"});

    const std::string missing = folder.path().string() + "/new/backups";
    for (const char* parents : {"--parents", "-p"}) {
        SCOPED_TRACE(parents);
        const RunResult created = retrieve({"-e2", "-d", missing, parents});
        EXPECT_EQ(created.exitStatus, 0);
        EXPECT_EQ(created.err, ran("saved 2 of 2 programs"));
        EXPECT_EQ(readFile(programFile(missing + "/", 1)), sentFor(1));
        std::filesystem::remove_all(folder.path() / "new");
    }
}

// Without -d the files go into the current folder, as with GNU's tools.
TEST(Retrieve, WithoutADestinationTheCurrentFolderTakesTheFiles) {
    ScratchDirectory folder;
    const RunResult result =
        runToEnd({"/usr/bin/env", "-C", folder.path().string(), KELVARA_RETRIEVE_PROGRAM, "-e1"});
    EXPECT_EQ(result.exitStatus, 0);
    const std::string name = programFile("", 1).string();
    EXPECT_EQ(result.out.back(), texts::saved(name));
    EXPECT_EQ(folder.entries(), std::set<std::string>{name});
}

// The simulated device at a cable's speed, so that a signal comes while a
// program is in hand.
RunResult retrieveAtCableSpeed(const ScratchDirectory& folder,
                               const std::function<void(const std::string&, pid_t)>& onLine) {
    return runToEnd({"/usr/bin/env", "KELVARA_SIM=", KELVARA_RETRIEVE_PROGRAM, "-s1", "-e8", "-d",
                     folder.path().string() + "/"},
                    onLine);
}

class RetrieveStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(RetrieveStopSignal, StopsAfterTheProgramInHand) {
    ScratchDirectory folder;
    const RunResult result = retrieveAtCableSpeed(folder, [](const std::string& line, pid_t pid) {
        if (line == texts::retrieving(2)) {
            kill(pid, GetParam());
        }
    });
    EXPECT_EQ(result.exitStatus, 130) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), texts::aborted(2));
    EXPECT_EQ(result.err,
              kPortsLine + "kelvara-retrieve: saved 2 of 8 programs; not reached: 3-8\n");
    EXPECT_EQ(folder.entries().size(), 2u);
    EXPECT_EQ(readFile(programFile(folder.path().string() + "/", 2)), sentFor(2));
}

INSTANTIATE_TEST_SUITE_P(Signals, RetrieveStopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// Until the kernel shows the process stopped (state T in /proc/PID/stat).
void waitUntilStopped(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    for (;;) {
        std::ifstream stat(path);
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (!stat || close == std::string::npos || close + 2 >= line.size() ||
            line[close + 2] == 'T' || line[close + 2] == 't' || line[close + 2] == 'Z')
            return;  // stopped, or gone: nothing left to wait for
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A second signal ends the program at once, even in the middle of a write:
// what is left is whole program files and nothing else. The two signals
// reach a stopped program, so that both are there when it runs again: a
// first one alone would let it end its run and say so.
TEST(Retrieve, SecondSignalEndsAtOnceLeavingOnlyWholeFiles) {
    ScratchDirectory folder;
    const std::string dest = folder.path().string() + "/";
    const RunResult result = retrieveAtCableSpeed(folder, [](const std::string& line, pid_t pid) {
        if (line.starts_with(texts::kWritingPrefix) && line.find("(3)") != std::string::npos) {
            kill(pid, SIGSTOP);
            waitUntilStopped(pid);
            kill(pid, SIGTERM);
            kill(pid, SIGHUP);
            kill(pid, SIGCONT);
        }
    });
    EXPECT_EQ(result.exitStatus, 130);
    // At once: not the ending a single stop gives, nor its summary. Under
    // ThreadSanitizer a handler runs only once its thread next reaches a call
    // the sanitizer intercepts, so there the run may say its ending first.
#if !defined(__SANITIZE_THREAD__)
    for (const std::string& line : result.out) {
        EXPECT_FALSE(line.starts_with(texts::kAbortedPrefix)) << line;
    }
    EXPECT_EQ(result.err.find("saved "), std::string::npos) << result.err;
#endif
    for (const std::string& name : folder.entries()) {
        bool known = false;
        for (int number = 1; number <= 3; ++number) {
            if (programFile(dest, number).filename() == name) {
                known = true;
                EXPECT_EQ(readFile(programFile(dest, number)), sentFor(number)) << name;
            }
        }
        EXPECT_TRUE(known) << "left behind: " << name;
    }
}

}  // namespace
}  // namespace kelvara::test
