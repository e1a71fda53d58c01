// The endings of kelvara-retrieve that wait out the device's reply time (a
// device that stays silent, answers with an error, or leaves out a packet),
// on the virtual clock: its front end on a terminal in the run against the
// simulated device, and what it writes to standard error, with the summary
// after the run as the program writes it. The program as a process, with
// its exit status, is kelvara_retrieve_command_line_test, on endings that
// need no wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/console_front_end.h"
#include "app/cli/diagnostic.h"
#include "platform/framework/core/application_title.h"
#include "retrieval/retrieval_run.h"
#include "retrieval/run_summary.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/virtual_midi_fixture.h"

namespace kelvara::test {
namespace {

// A stream the front end writes to, read back whole.
class CapturedStream {
  public:
    CapturedStream() : file_(std::tmpfile(), &std::fclose) {}
    std::FILE* get() const { return file_.get(); }
    std::string text() const {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_.get()))
            text.append(buffer, n);
        return text;
    }

  private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

struct Ending {
    std::string simOptions;
    std::string endProgram;
    bool quiet = false;
    // Standard error's lines, each after the program's name.
    std::vector<std::string> err;
};

void PrintTo(const Ending& ending, std::ostream* os) {
    *os << ending.simOptions << (ending.quiet ? " -q" : "");
}

class ConsoleEnding : public VirtualMidiFixture, public ::testing::WithParamInterface<Ending> {};

TEST_P(ConsoleEnding, SaysEachProgramNotSavedAndTheSummary) {
    useDevice(GetParam().simOptions);
    ScratchDirectory folder;
    CapturedStream out;
    CapturedStream err;
    cli::FieldTexts fields;
    fields["end"] = GetParam().endProgram;
    fields["dest"] = folder.path().string() + "/";
    cli::ConsoleFrontEnd frontEnd(fields, out.get(), err.get(),
                                  cli::ConsoleReports::chosen(GetParam().quiet, false));

    const retrieval::RunOutcome outcome = retrieval::runRetrieval(frontEnd);
    cli::printDiagnostic(err.get(), retrieval::retrievalSummary(outcome, frontEnd.inputs()));

    std::string expected;
    for (const std::string& line : GetParam().err)
        expected += framework::applicationTitle() + ": " + line + "\n";
    EXPECT_EQ(err.text(), expected);
    EXPECT_EQ(out.text().empty(), GetParam().quiet) << out.text();
}

INSTANTIATE_TEST_SUITE_P(Waits, ConsoleEnding,
                         ::testing::Values(
                             // --quiet keeps every program that went wrong, with its reason.
                             Ending{"instant,silent",
                                    "3",
                                    true,
                                    {"Program #1: No response from MIDI device",
                                     "saved 0 of 3 programs; not saved: 1; not reached: 2, 3"}},
                             Ending{"instant,not-dump=2",
                                    "3",
                                    true,
                                    {"Program #2: Invalid data received.",
                                     "saved 2 of 3 programs; not saved: 2"}},
                             Ending{"instant,no-packet=2",
                                    "3",
                                    true,
                                    {"Program #2: User alogrithm data not received.",
                                     "saved 2 of 3 programs; not saved: 2"}},
                             // Without it, the box about a program. (The ports' line before the
                             // run names what the program's port selection opened, which a run
                             // on the test's own service does not go through.)
                             Ending{"instant,no-packet=2",
                                    "4",
                                    false,
                                    {"Program #2: User alogrithm data not received.",
                                     "saved 3 of 4 programs; not saved: 2"}},
                             Ending{"instant,silent-from=3",
                                    "6",
                                    false,
                                    {"saved 2 of 6 programs; not saved: 3; not reached: 4-6"}}));

}  // namespace
}  // namespace kelvara::test
