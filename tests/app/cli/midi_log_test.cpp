// --log=FILE on both command lines, on the in-process device: the request
// and the answer's bytes exactly, one line each in the log's form; a loss
// and the retry it causes; a send's messages; a file that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/gsp2101/dump_message.h"
#include "exchange/exchange_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/device_files.h"
#include "tests/support/midi_log_lines.h"
#include "tests/support/scratch_directory.h"

namespace kelvara::test {
namespace {

// What the log says, the times left out; every line must be in its form,
// and the times must not go back.
std::vector<std::string> logged(const std::filesystem::path& log) {
    std::vector<std::string> whats;
    double last = 0;
    for (const std::string& line : ScratchDirectory::readLines(log.string())) {
        const auto parsed = parseMidiLogLine(line);
        EXPECT_TRUE(parsed) << "not in the log's form: " << line.substr(0, 80);
        if (parsed) {
            EXPECT_GE(parsed->ms, last) << line.substr(0, 80);
            last = parsed->ms;
            whats.push_back(parsed->what);
        }
    }
    return whats;
}

std::string request(int program) {
    return midiLogMessage("out",
                          device::gsp2101::makeDumpRequest(static_cast<std::uint16_t>(program)));
}

// The device's dump, and its packet when it has one, as "in" lines.
std::vector<std::string> answer(int program) {
    const Bytes bytes = sentFor(program);
    const auto dumpEnd = std::find(bytes.begin(), bytes.end(), 0xF7) + 1;
    std::vector<std::string> lines{midiLogMessage("in", {bytes.begin(), dumpEnd})};
    if (dumpEnd != bytes.end()) {
        lines.push_back(midiLogMessage("in", {dumpEnd, bytes.end()}));
    }
    return lines;
}

std::ptrdiff_t indexOf(const std::vector<std::string>& lines, const std::string& line,
                       std::ptrdiff_t from = 0) {
    const auto found = std::find(lines.begin() + from, lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

// The first line from `from` on that begins with `start`.
std::ptrdiff_t indexBeginning(const std::vector<std::string>& lines, const std::string& start,
                              std::ptrdiff_t from) {
    const auto found =
        std::find_if(lines.begin() + from, lines.end(),
                     [&](const std::string& line) { return line.starts_with(start); });
    return found == lines.end() ? -1 : found - lines.begin();
}

class MidiLog : public ::testing::Test {
  protected:
    RunResult retrieve(const std::string& simOptions, std::vector<std::string> args) {
        args.insert(args.begin(), {"env", "KELVARA_SIM=" + simOptions, KELVARA_RETRIEVE_PROGRAM,
                                   "--log=" + log().string(), "-d", folder.path().string()});
        return runToEnd(args);
    }
    std::filesystem::path log() const { return logs.path() / "midi.log"; }

    ScratchDirectory folder;
    ScratchDirectory logs;
};

TEST_F(MidiLog, HoldsEachRequestAndTheAnswersBytesExactly) {
    // Program 2 has a user-algorithm packet.
    const RunResult result = retrieve("instant", {"-s", "1", "-e", "2"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    const std::vector<std::string> lines = logged(log());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "port opened (simulated device): input GSP-2101 (simulated)");
    EXPECT_EQ(lines[1], "port opened (simulated device): output GSP-2101 (simulated)");
    std::ptrdiff_t at = 0;
    for (const int program : {1, 2}) {
        SCOPED_TRACE(program);
        at = indexOf(lines, request(program), at);
        ASSERT_GE(at, 0);
        for (const std::string& message : answer(program)) {
            at = indexOf(lines, message, at);
            ASSERT_GE(at, 0) << message.substr(0, 40);
        }
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("out "); }),
              2);
    EXPECT_EQ(lines.back(), "port closed: input");
}

TEST_F(MidiLog, MarksTheLossBeforeTheRetryAndItsRequest) {
    const RunResult result = retrieve("instant,lose=2", {"-s", "2", "-e", "2"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    const std::vector<std::string> lines = logged(log());
    const std::ptrdiff_t first = indexOf(lines, request(2));
    const std::ptrdiff_t lost = indexBeginning(lines, "lost MIDI data", first);
    const std::ptrdiff_t retry = indexOf(lines, exchange::texts::retrying(2), lost);
    const std::ptrdiff_t again = indexOf(lines, request(2), retry);
    ASSERT_GE(first, 0);
    ASSERT_GT(lost, first);
    ASSERT_GT(retry, lost);
    ASSERT_GT(again, retry);
    // The damaged dump is never logged as received; the whole one after the retry is.
    EXPECT_EQ(indexOf(lines, answer(2).front()), indexOf(lines, answer(2).front(), again));
    EXPECT_GT(indexOf(lines, answer(2).front(), again), again);
}

// Each line is in the file as soon as it is made: killed outright (nothing
// of the program runs after SIGKILL), the log still holds the request that
// went out before the status that followed it, and no line is cut.
TEST_F(MidiLog, EveryLineIsInTheFileAsItComes) {
    bool killed = false;
    const RunResult result =
        runToEnd({"env", "KELVARA_SIM=", KELVARA_RETRIEVE_PROGRAM, "--log=" + log().string(), "-s",
                  "1", "-e", "20", "-d", folder.path().string()},
                 [&](const std::string& line, pid_t pid) {
                     if (!killed && line == "Retrieving data for program #3") {
                         killed = true;
                         ::kill(pid, SIGKILL);
                     }
                 });
    ASSERT_TRUE(killed) << result.err;
    const std::vector<std::string> lines = logged(log());
    EXPECT_GE(indexOf(lines, request(3)), 0);
    EXPECT_EQ(indexOf(lines, request(4)), -1);
}

TEST_F(MidiLog, HoldsEveryMessageASendSends) {
    const RunResult saved = retrieve("instant", {"-s", "2", "-e", "2"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    const std::filesystem::path file = programFile(folder.path().string() + "/", 2);

    const RunResult sent =
        runToEnd({KELVARA_SEND_PROGRAM, "--log=" + log().string(), "--as", "101", file.string()});
    ASSERT_EQ(sent.exitStatus, 0) << sent.err;

    Bytes renumbered = sentFor(2);
    renumbered[7] = 0x00;
    renumbered[8] = 100;
    const auto dumpEnd = std::find(renumbered.begin(), renumbered.end(), 0xF7) + 1;
    const std::vector<std::string> lines = logged(log());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "port opened (simulated device): output GSP-2101 (simulated)",
                         midiLogMessage("out", {renumbered.begin(), dumpEnd}),
                         midiLogMessage("out", {dumpEnd, renumbered.end()}),
                         "port closed: output",
                     }));
}

TEST_F(MidiLog, AFileThatCannotBeWrittenIsRefusedBeforeAnyPortOpens) {
    const std::string path = (logs.path() / "no-such-folder" / "midi.log").string();
    for (const char* program : {KELVARA_RETRIEVE_PROGRAM, KELVARA_SEND_PROGRAM}) {
        SCOPED_TRACE(program);
        std::vector<std::string> args{program, "--log", path};
        if (std::string(program) == KELVARA_SEND_PROGRAM) {
            args.push_back("any.gsp-2101");
        }
        const RunResult result = runToEnd(args);
        EXPECT_EQ(result.exitStatus, 2);
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(result.err,
                  name + ": --log: cannot write " + path + ": No such file or directory\n");
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace kelvara::test
