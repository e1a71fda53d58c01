// kelvara-send: program files, as Go and kelvara-retrieve save them, sent
// back to the device, each into its own slot or into the one --as names.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/console_program.h"
#include "app/cli/console_setup.h"
#include "app/cli/diagnostic.h"
#include "app/cli/midi_log_file.h"
#include "app/cli/number_option.h"
#include "app/cli/option_help.h"
#include "app/cli/program_extraction.h"
#include "app/cli/program_listing.h"
#include "app/cli/progress_line.h"
#include "app/cli/send_console_front_end.h"
#include "app/cli/send_options.h"
#include "app/cli/standard_output.h"
#include "app/cli/stop_signals.h"
#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "platform/file/standard_streams.h"
#include "platform/framework/core/application_title.h"
#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/process_end.h"
#include "restore/send_run.h"
#include "restore/send_summary.h"
#include "retrieval/field_limits.h"

namespace {

using kelvara::cli::ConsoleProgram;
using kelvara::cli::ParsedArguments;
using kelvara::cli::SendConsoleFrontEnd;
using kelvara::restore::SendOutcome;
using Ending = SendOutcome::Ending;

using kelvara::cli::kExitUsage;
constexpr int kExitSent = kelvara::cli::kExitSuccess;
// Covers a finished run with a file left unsent as well as one whose files all went out but did
// not read back as sent.
constexpr int kExitNotAllSent = 1;

using enum kelvara::cli::send::Option;
using kelvara::cli::send::kOptions;

// The three %s take, in order, the program's title, the option table's help and the driver keys
// joined by "|". runProgram hands this function to beforeRun instead of calling it itself.
void printUsage() {
    std::printf(
        "Usage: %s [OPTION]... FILE...\n"
        "Sends program files, as kelvara and kelvara-retrieve save them, back to\n"
        "the device, one after the other. Each file is read and checked first; a\n"
        "broken one is reported and not sent at all.\n"
        "\n"
        "%s"
        "\n"
        "What the device does with a dump it receives is the device's own\n"
        "behaviour: it may store it over the program in that slot. Files are sent\n"
        "exactly as they are, renumbered only by --as.\n"
        "Ctrl-C, SIGTERM and SIGHUP stop after the file in hand; a second one ends\n"
        "the program at once.\n"
        "A file of several programs (a .syx bank) sends each to its own slot, or\n"
        "with --as N to slots N onwards; other makers' messages in it are skipped.\n"
        "Exit status: 0 every file sent (and, with --verify, read back as sent); 1\n"
        "some file not sent (or not read back as sent) or standard output failed; 2\n"
        "an argument was rejected before anything was sent; 130 stopped.\n"
        "MIDI: KELVARA_MIDI=%s, KELVARA_MIDI_IN, KELVARA_MIDI_OUT,\n"
        "KELVARA_SIM, KELVARA_DEBUG (see kelvara-send(1)).\n",
        kelvara::framework::applicationTitle().c_str(), kelvara::cli::optionsHelp(kOptions).c_str(),
        kelvara::midi::driverKeys("|").c_str());
}

// The stop is tested first, so a stopped run gives kExitStopped even when files were left unsent
// or mismatched. Otherwise success needs both every file sent and a mismatch count of 0.
int exitStatus(const SendOutcome& outcome) {
    if (outcome.ending == Ending::Stopped) {
        return kelvara::cli::kExitStopped;
    }
    return outcome.allSent() && outcome.mismatchCount() == 0 ? kExitSent : kExitNotAllSent;
}

int runProgram(int argc, char** argv) {
    const ConsoleProgram console(kOptions, kelvara::cli::programArguments(argc, argv));
    // A value here means the program is already done and is its exit status; an empty optional
    // means the run goes on.
    if (const std::optional<int> ended =
            console.beforeRun(ConsoleProgram::Operands::Taken, printUsage)) {
        return *ended;
    }
    const ParsedArguments& arguments = console.arguments();
    // Declared at function level so that the log stays open through the whole run. Locals are
    // destroyed in reverse order, so on return the front end goes before the log closes, and a
    // late write error is still reported.
    kelvara::cli::MidiLogFile log;
    if (!log.open(arguments.last(kelvara::cli::kLog), stderr)) {
        return kExitUsage;
    }

    kelvara::restore::SendRequest request;
    request.files = arguments.operands;
    // Without --as, asProgram keeps the request's own default. numberOption has already printed
    // why a value was rejected, so the failing path only returns the status.
    if (const std::string* asText = arguments.last(kAs)) {
        const auto range = kelvara::retrieval::kProgramRange;
        const auto as = kelvara::cli::numberOption(stderr, "--as", *asText, range.min, range.max);
        if (!as) {
            return kExitUsage;
        }
        request.asProgram = *as;
    }
    if (const std::string* pauseText = arguments.last(kPause)) {
        const auto pause = kelvara::cli::numberOption(stderr, "--pause", *pauseText, 0,
                                                      kelvara::restore::kLongestPauseMs);
        if (!pause) {
            return kExitUsage;
        }
        request.pauseMs = *pause;
    }
    request.verify = arguments.has(kVerify);
    // Checked ahead of --list and --extract, so they need a file too. A bad --as or --pause is
    // reported before a missing file.
    if (request.files.empty()) {
        kelvara::cli::printUsageError(stderr, "missing file operand");
        return kExitUsage;
    }

    const std::string* extractFolder = arguments.last(kExtract);
    if (arguments.has(kList) && extractFolder != nullptr) {
        kelvara::cli::printUsageError(stderr, "--list and --extract send nothing: give one");
        return kExitUsage;
    }
    // Both this and --extract return before the stop signals are installed and the front end
    // exists. They use the files and --as; --pause and --verify are still parsed but have no
    // effect on them.
    if (arguments.has(kList)) {
        return kelvara::cli::listPrograms(request.files, request.asProgram, stdout, stderr);
    }
    if (extractFolder != nullptr) {
        return kelvara::cli::extractPrograms(request.files, *extractFolder, request.asProgram,
                                             stdout, stderr);
    }

    // Must come before runSend, so that a signal during the first file already counts as a stop.
    kelvara::cli::installStopSignals();
    const kelvara::cli::ConsoleReports reports = console.reports();
    SendConsoleFrontEnd frontEnd(stdout, stderr, reports);
    const SendOutcome outcome = kelvara::restore::runSend(frontEnd, request);
    // Ended before the summary is printed, so that the summary does not run on from a progress
    // line.
    kelvara::cli::endProgress();
    const int status = exitStatus(outcome);
    // A failed or stopped run is always summed up; a successful one only when the console's
    // reports ask for it.
    if (status != kExitSent || reports.summaryOfSuccess) {
        kelvara::cli::printDiagnostic(stderr, kelvara::restore::sendSummary(outcome));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any file is opened: a file opened while descriptor 0, 1 or 2 is closed would
    // take that number and receive what is meant for the stream.
    openClosedStandardStreams();
    kelvara::cli::prepareConsole();
    kelvara::cli::catchBrokenPipes();
    // KELVARA_MIDI=sim simulates a GSP-2101.
    kelvara::sim::offerSimulatedGsp2101();
    // Evaluated from the inside out: runProgram returns with its log closed, then standard output
    // is finished, which can change the status, and endingStatus has the last word.
    return kelvara::midi::endingStatus(kelvara::cli::finishStandardOutput(runProgram(argc, argv)));
}
