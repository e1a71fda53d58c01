// kelvara-retrieve: the dialog's retrieval run without a window, for
// scripted and headless backups.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/cli/console_front_end.h"
#include "platform/file/safe_replace.h"
#include "platform/framework/application_title.h"
#include "res/version.h"
#include "retrieval/field_limits.h"
#include "retrieval/retrieval_run.h"

namespace {

using kelvara::cli::ConsoleFrontEnd;
using kelvara::cli::FieldTexts;
using Ending = kelvara::retrieval::RunOutcome::Ending;

constexpr int kExitSaved = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;

void printUsage(std::FILE* to) {
    using kelvara::retrieval::kProgramRange;
    using kelvara::retrieval::kSaveAsRange;
    std::fprintf(to,
                 "Usage: %s [--start N] [--end N] [--save-as N] [--dest DIR]\n"
                 "Retrieves programs N (start) to N (end) from the device and saves each\n"
                 "one as a file in DIR, as the dialog's Go does.\n"
                 "\n"
                 "  --start N     first program, %u to %u (default %u)\n"
                 "  --end N       last program, %u to %u (default %u)\n"
                 "  --save-as N   save every program under number N, %u to %u;\n"
                 "                0 keeps the device's own number (default %u)\n"
                 "  --dest DIR    destination directory, used as typed in front of each\n"
                 "                file name: end it with a separator (default %s)\n"
                 "  --help        print this help\n"
                 "  --version     print the version\n"
                 "\n"
                 "Ctrl-C stops after the program in hand; a second Ctrl-C ends at once.\n"
                 "Exit status: 0 every program saved, 1 the run ended early or a program\n"
                 "was not saved, 2 a bad argument, 130 stopped.\n"
                 "MIDI: KELVARA_MIDI=auto|alsa|jack|sim, KELVARA_MIDI_IN, KELVARA_MIDI_OUT,\n"
                 "KELVARA_SIM (see the README).\n",
                 kelvara::framework::applicationTitle().c_str(), kProgramRange.min,
                 kProgramRange.max, kelvara::retrieval::kInitialStartProgram, kProgramRange.min,
                 kProgramRange.max, kelvara::retrieval::kInitialEndProgram, kSaveAsRange.min,
                 kSaveAsRange.max, kelvara::retrieval::kInitialSaveAsProgram,
                 kelvara::retrieval::kInitialDestDir);
}

volatile std::sig_atomic_t interrupts = 0;

// The first Ctrl-C is Stop; the second ends the program at once, leaving
// no temporary file of a program file being written.
void onInterrupt(int) {
    if (interrupts != 0) {
        abandonReplacement();
        _exit(kExitStopped);
    }
    interrupts = 1;
    ConsoleFrontEnd::requestStop();
}

// Reads "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool optionValue(int argc, char** argv, int& i, std::string_view name, std::string& value) {
    const std::string_view arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc) {
            return false;
        }
        value = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

int exitStatus(const kelvara::retrieval::RunOutcome& outcome) {
    switch (outcome.ending) {
        case Ending::StoreRejected:
            return kExitUsage;
        case Ending::Stopped:
            return kExitStopped;
        case Ending::Completed:
            return outcome.programsNotSaved == 0 ? kExitSaved : kExitIncomplete;
        default:
            return kExitIncomplete;
    }
}

}  // namespace

int main(int argc, char** argv) {
    FieldTexts fields;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return kExitSaved;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", kelvara::framework::applicationTitle().c_str(), KELVARA_VERSION);
            return kExitSaved;
        }
        if (!optionValue(argc, argv, i, "--start", fields.startProgram) &&
            !optionValue(argc, argv, i, "--end", fields.endProgram) &&
            !optionValue(argc, argv, i, "--save-as", fields.saveAsProgram) &&
            !optionValue(argc, argv, i, "--dest", fields.destDir)) {
            std::fprintf(stderr, "%s: unknown or incomplete argument '%s'\n",
                         kelvara::framework::applicationTitle().c_str(), argv[i]);
            printUsage(stderr);
            return kExitUsage;
        }
    }

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    ConsoleFrontEnd frontEnd(fields, stdout, stderr, isatty(STDERR_FILENO) == 1);
    return exitStatus(kelvara::retrieval::runRetrieval(frontEnd));
}
