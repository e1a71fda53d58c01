// kelvara-retrieve: the dialog's retrieval run without a window, for
// scripted and headless backups.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/bank_recorder.h"
#include "app/cli/console_front_end.h"
#include "app/cli/console_program.h"
#include "app/cli/console_setup.h"
#include "app/cli/diagnostic.h"
#include "app/cli/midi_log_file.h"
#include "app/cli/option_help.h"
#include "app/cli/port_listing.h"
#include "app/cli/progress_line.h"
#include "app/cli/retrieve_options.h"
#include "app/cli/standard_output.h"
#include "app/cli/stop_signals.h"
#include "device/gsp2101/gsp2101_model.h"
#include "device/gsp2101/simulated/simulated_gsp2101.h"
#include "exchange/device_finder.h"
#include "platform/file/shown_name.h"
#include "platform/file/standard_streams.h"
#include "platform/framework/core/application_title.h"
#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/process_end.h"
#include "retrieval/backup_folder.h"
#include "retrieval/program_list.h"
#include "retrieval/retrieval_run.h"
#include "retrieval/run_summary.h"

namespace {

using kelvara::cli::ConsoleFrontEnd;
using kelvara::cli::ConsoleProgram;
using kelvara::cli::FieldTexts;
using kelvara::cli::ParsedArguments;
using Ending = kelvara::retrieval::RunOutcome::Ending;

using kelvara::cli::kExitUsage;
constexpr int kExitSaved = kelvara::cli::kExitSuccess;
// Also the status when no device answers --find-device, and when the programs were saved but the
// bank could not be written.
constexpr int kExitIncomplete = 1;

using enum kelvara::cli::retrieve::Option;
using kelvara::cli::retrieve::kOptions;

// The three %s take, in order, the program's title, the option lines made from kOptions, and the
// driver keys joined with "|".
void printUsage() {
    std::printf(
        "Usage: %s [OPTION]...\n"
        "Retrieves the programs from the start to the end (or those of --programs)\n"
        "from the device and saves each one as a file in the destination folder, as\n"
        "the dialog's Go does.\n"
        "\n"
        "%s"
        "\n"
        "With no port named, a run opens an input and an output of one device, never\n"
        "a loopback such as Midi Through. No response? See --find-device and\n"
        "--list-ports.\n"
        "Ctrl-C, SIGTERM and SIGHUP stop after the program in hand; a second one\n"
        "ends the program at once.\n"
        "Exit status: 0 every program saved (--compare: every one the same); 1 the\n"
        "run ended early, a program was not saved (--compare: not the same) or\n"
        "standard output failed; 2 an argument was rejected before anything was\n"
        "sent (the start after the end among them); 130 stopped.\n"
        "MIDI: KELVARA_MIDI=%s, KELVARA_MIDI_IN, KELVARA_MIDI_OUT,\n"
        "KELVARA_SIM, KELVARA_DEBUG (see kelvara-retrieve(1)).\n",
        kelvara::framework::applicationTitle().c_str(), kelvara::cli::optionsHelp(kOptions).c_str(),
        kelvara::midi::driverKeys("|").c_str());
}

// The options' texts stand in for the dialog's fields; the run judges them
// as the dialog's data exchange does.
FieldTexts fieldsFrom(const ParsedArguments& arguments) {
    FieldTexts fields;
    // Fields know their option by its long name and parsed arguments know theirs by id, so the
    // table is searched to join the two.
    for (const kelvara::retrieval::RunField& field : kelvara::retrieval::kRunFields) {
        for (const kelvara::cli::OptionSpec& option : kOptions) {
            if (const std::string* value = arguments.last(option.id);
                value != nullptr && option.longName == field.option) {
                // Only fields given on the command line get an entry; store() skips the others,
                // which leaves their first values in place.
                fields[std::string(field.option)] = *value;
            }
        }
    }
    return fields;
}

// A start after the end is refused before anything is opened, as a value
// out of range is: both are arguments the program cannot run with.
int exitStatus(const kelvara::retrieval::RunOutcome& outcome) {
    switch (outcome.ending) {
        case Ending::StoreRejected:
        case Ending::RangeRejected:
            return kExitUsage;
        case Ending::Stopped:
            return kelvara::cli::kExitStopped;
        case Ending::Completed:
            // A run that reached its end still has to pass four tests: nothing unsaved, and the
            // three lists of the outcome empty. One entry in differ is enough to give 1.
            return outcome.programsNotSaved() == 0 && outcome.differ.empty() &&
                           outcome.withoutFile.empty() && outcome.badFile.empty()
                       ? kExitSaved
                       : kExitIncomplete;
        // An ending not named above counts as incomplete, so a new one added to the enumeration
        // gives 1 until it gets its own case.
        default:
            return kExitIncomplete;
    }
}

// --find-device: every output asked, every input listened on; nothing else
// of a run has a place beside it.
int findDevice(const ParsedArguments& arguments, const kelvara::cli::ConsoleReports& reports) {
    // The option named in the message is the first one in this list that was given, whatever the
    // order on the command line.
    for (const auto& [option, name] :
         {std::pair{int{kelvara::cli::kIn}, "--in"}, std::pair{int{kelvara::cli::kOut}, "--out"},
          std::pair{int{kDest}, "--dest"}, std::pair{int{kStart}, "--start"},
          std::pair{int{kEnd}, "--end"}, std::pair{int{kSaveAs}, "--save-as"},
          std::pair{int{kCompare}, "--compare"}, std::pair{int{kVerify}, "--verify"},
          std::pair{int{kParents}, "--parents"}}) {
        if (arguments.has(option)) {
            kelvara::cli::printUsageError(stderr,
                                          std::string("--find-device asks on every port: ") + name +
                                              " has no place beside it");
            return kExitUsage;
        }
    }
    const kelvara::exchange::DeviceSearch search = kelvara::exchange::findDevices(
        kelvara::device::gsp2101::model(), [&](const std::string& asking) {
            // --quiet silences the lines saying what is being asked, but not the listing or the
            // message that nothing answered.
            if (reports.statusTexts) {
                kelvara::cli::printDiagnostic(stderr, asking);
            }
        });
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const kelvara::exchange::FoundDevice& found : search.found) {
        pairs.emplace_back(found.input, found.output);
    }
    // The listing goes to standard output even when nothing was found, before the diagnostic and
    // the status 1.
    std::fputs(kelvara::cli::foundDeviceListing(search.ports, pairs).c_str(), stdout);
    if (search.found.empty()) {
        kelvara::cli::printDiagnostic(stderr, "no GSP-2101 answered on any MIDI output");
        return kExitIncomplete;
    }
    return kExitSaved;
}

// Judges the arguments, runs a retrieval or a comparison, writes the bank, and reports. The checks
// come first and return early with the usage status, so a refused command line leaves the device
// alone. The status returned here can still be changed by the calls around it in main().
int runProgram(int argc, char** argv) {
    const ConsoleProgram console(kOptions, kelvara::cli::programArguments(argc, argv));
    // An empty optional means the run goes on; a value is the status to end with.
    if (const std::optional<int> ended =
            console.beforeRun(ConsoleProgram::Operands::Refused, printUsage)) {
        return *ended;
    }
    const ParsedArguments& arguments = console.arguments();
    kelvara::cli::MidiLogFile log;
    // The pointer is null when no log was asked for. The log is opened ahead of --find-device, so
    // it is open during a search too, and it lasts until this function returns.
    if (!log.open(arguments.last(kelvara::cli::kLog), stderr)) {
        return kExitUsage;
    }
    if (arguments.has(kFindDevice)) {
        return findDevice(arguments, console.reports());
    }

    // A list of programs in place of the range, judged before anything is
    // opened.
    std::vector<std::uint16_t> programs;
    if (const std::string* list = arguments.last(kPrograms)) {
        // The list and the range exclude each other, even when both would name the same programs.
        for (const auto& [option, name] :
             {std::pair{kStart, "--start"}, std::pair{kEnd, "--end"}}) {
            if (arguments.has(option)) {
                kelvara::cli::printUsageError(
                    stderr, std::string("--programs names the programs: ") + name +
                                " has no place beside it");
                return kExitUsage;
            }
        }
        kelvara::retrieval::ProgramList parsed = kelvara::retrieval::parseProgramList(*list);
        // The problem text alone decides whether the list was accepted, so it is looked at before
        // the programs are used.
        if (!parsed.problem.empty()) {
            kelvara::cli::printDiagnostic(stderr, "--programs: " + parsed.problem);
            return kExitUsage;
        }
        programs = std::move(parsed.programs);
    }

    // A comparison's folder is read whole before anything is opened; it
    // writes nothing, so a destination or a save-as number has no place.
    std::optional<kelvara::retrieval::BackupFolder> backup;
    // From here on, whether backup holds a value tells a comparison from a retrieval.
    if (const std::string* folder = arguments.last(kCompare)) {
        for (const auto& [option, name] :
             {std::pair{kDest, "--dest"}, std::pair{kParents, "--parents"},
              std::pair{kSaveAs, "--save-as"}}) {
            if (arguments.has(option)) {
                kelvara::cli::printUsageError(stderr, std::string("--compare writes nothing: ") +
                                                          name + " has no place beside it");
                return kExitUsage;
            }
        }
        std::string problem;
        backup = kelvara::retrieval::BackupFolder::read(*folder, problem);
        // As with the program list, a non-empty problem is the sign of failure, whatever read()
        // returned.
        if (!problem.empty()) {
            kelvara::cli::printDiagnostic(
                stderr, "--compare: the folder " + shownName(*folder) + " " + problem);
            return kExitUsage;
        }
    }

    // The pointer leads into the arguments held by console, which outlives its use below.
    const std::string* bankPath = arguments.last(kBank);
    if (bankPath != nullptr && backup) {
        kelvara::cli::printUsageError(stderr,
                                      "--compare writes nothing: --bank has no place beside it");
        return kExitUsage;
    }
    // Made even when no bank was asked for; it then stays empty, as its fileWrite() is not handed
    // to the run.
    kelvara::cli::BankRecorder bank(kelvara::device::gsp2101::model());

    // Installed before the front end is used, because its pump() asks during the run whether a
    // stop signal has come.
    kelvara::cli::installStopSignals();
    const kelvara::cli::ConsoleReports reports = console.reports();
    ConsoleFrontEnd frontEnd(fieldsFrom(arguments), stdout, stderr, reports);
    frontEnd.setVerifyEachProgram(arguments.has(kVerify));
    // The list is empty when --programs was not given, and programs must not be used after this
    // move.
    frontEnd.setPrograms(std::move(programs));
    frontEnd.setCreatesMissingFolder(arguments.has(kParents));
    // A comparison and a bank cannot meet here, since the check above refused the pair. The
    // recorder takes part by replacing the function that writes each program file.
    const kelvara::retrieval::RunOutcome outcome =
        backup                ? kelvara::retrieval::runComparison(frontEnd, *backup)
        : bankPath != nullptr ? kelvara::retrieval::runRetrieval(frontEnd, bank.fileWrite())
                              : kelvara::retrieval::runRetrieval(frontEnd);
    // The progress line shares standard error with the messages below, so it is ended before they
    // are printed.
    kelvara::cli::endProgress();
    int status = exitStatus(outcome);
    std::string summary = backup ? kelvara::retrieval::comparisonSummary(outcome, frontEnd.inputs())
                                 : kelvara::retrieval::retrievalSummary(outcome, frontEnd.inputs());
    // The bank holds what the run saved, once it has ended (stopped too).
    if (bankPath != nullptr && bank.programs() != 0) {
        std::string error;
        if (bank.write(*bankPath, error)) {
            // Three programs kept for "all.bin" add "; bank all.bin: 3 programs" to the summary,
            // and one adds "1 program".
            summary += "; bank " + *bankPath + ": " + std::to_string(bank.programs()) +
                       (bank.programs() == 1 ? " program" : " programs");
        } else {
            kelvara::cli::printDiagnostic(stderr, error);
            summary += "; bank " + *bankPath + " not written";
            // Only a success is lowered to 1. A stopped run keeps its 130, which says more than
            // the bank's failure.
            if (status == kExitSaved) {
                status = kExitIncomplete;
            }
        }
    }
    // With --quiet, summaryOfSuccess is false: status 0 prints nothing here, while 1, 2 or 130
    // still prints the summary unless it is empty.
    if (!summary.empty() && (status != kExitSaved || reports.summaryOfSuccess)) {
        kelvara::cli::printDiagnostic(stderr, summary);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any file is opened: a new file could otherwise take the descriptor of a closed
    // standard stream and receive the program's output.
    openClosedStandardStreams();
    kelvara::cli::prepareConsole();
    // Must precede the first output, so that a reader that has gone away shows up as a failed
    // write and can be turned into an exit status.
    kelvara::cli::catchBrokenPipes();
    // KELVARA_MIDI=sim simulates a GSP-2101.
    kelvara::sim::offerSimulatedGsp2101();
    // The calls run from the inside out. The log, the recorder and the front end are destroyed
    // when runProgram() returns; then standard output is finished, and last the MIDI layer has its
    // say on the status.
    return kelvara::midi::endingStatus(kelvara::cli::finishStandardOutput(runProgram(argc, argv)));
}
