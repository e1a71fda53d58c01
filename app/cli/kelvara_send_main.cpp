// kelvara-send: program files, as Go and kelvara-retrieve save them, sent
// back to the device, each into its own slot or into the one --as names.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/send_console_front_end.h"
#include "platform/framework/application_title.h"
#include "platform/framework/number_exchange.h"
#include "res/version.h"
#include "restore/send_run.h"
#include "retrieval/field_limits.h"

namespace {

using kelvara::cli::SendConsoleFrontEnd;
using kelvara::restore::SendOutcome;
using Ending = SendOutcome::Ending;

constexpr int kExitSent = 0;
constexpr int kExitNotAllSent = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;

std::string title() {
    return kelvara::framework::applicationTitle();
}

void printUsage(std::FILE* to) {
    using kelvara::retrieval::kProgramRange;
    std::fprintf(to,
                 "Usage: %s [--as N] [--pause MS] FILE...\n"
                 "Sends program files, as kelvara and kelvara-retrieve save them, back to\n"
                 "the device, one after the other. Each file is read and checked first; a\n"
                 "broken one is reported and not sent at all.\n"
                 "\n"
                 "  --as N        put every file's program into slot N, %u to %u, by\n"
                 "                rewriting its dump's number bytes (default: the file's\n"
                 "                own number)\n"
                 "  --pause MS    milliseconds to wait after each message while the device\n"
                 "                stores it, 0 to %u (default %u)\n"
                 "  --help        print this help\n"
                 "  --version     print the version\n"
                 "\n"
                 "What the device does with a dump it receives is the device's own\n"
                 "behaviour: it may store it over the program in that slot. Files are sent\n"
                 "exactly as they are, renumbered only by --as.\n"
                 "Ctrl-C stops after the file in hand; a second Ctrl-C ends at once.\n"
                 "Exit status: 0 every file sent, 1 some file not sent, 2 a bad argument,\n"
                 "130 stopped.\n"
                 "MIDI: KELVARA_MIDI=auto|alsa|jack|sim, KELVARA_MIDI_IN, KELVARA_MIDI_OUT,\n"
                 "KELVARA_SIM (see the README).\n",
                 title().c_str(), kProgramRange.min, kProgramRange.max,
                 kelvara::restore::kLongestPauseMs, kelvara::restore::kDefaultPauseMs);
}

volatile std::sig_atomic_t interrupts = 0;

// The first signal is Stop; the second ends the program at once.
void onInterrupt(int) {
    if (interrupts != 0) {
        _exit(kExitStopped);
    }
    interrupts = 1;
    SendConsoleFrontEnd::requestStop();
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

// The number in `text`, judged as the dialog judges a field; nullopt after
// its prompt.
std::optional<std::uint32_t> numberIn(const std::string& text, std::uint32_t min,
                                      std::uint32_t max) {
    const std::optional<std::uint32_t> value = kelvara::framework::parseNumberField(text);
    if (!value) {
        std::fprintf(stderr, "%s: %s\n", title().c_str(),
                     kelvara::framework::kPositiveIntegerPrompt);
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        std::fprintf(stderr, "%s: %s\n", title().c_str(),
                     kelvara::framework::rangePrompt(min, max).c_str());
        return std::nullopt;
    }
    return value;
}

// One line on standard error when some file was not sent.
void printSummary(const SendOutcome& outcome) {
    if (outcome.allSent()) {
        return;
    }
    std::string notSent;
    for (const SendOutcome::File& file : outcome.files) {
        if (!file.sent) {
            notSent += (notSent.empty() ? "" : ", ") + file.path;
        }
    }
    std::fprintf(stderr, "%s: sent %u of %zu %s; not sent: %s\n", title().c_str(),
                 outcome.sentCount(), outcome.files.size(),
                 outcome.files.size() == 1 ? "file" : "files", notSent.c_str());
}

int exitStatus(const SendOutcome& outcome) {
    if (outcome.ending == Ending::Stopped) {
        return kExitStopped;
    }
    return outcome.allSent() ? kExitSent : kExitNotAllSent;
}

}  // namespace

int main(int argc, char** argv) {
    kelvara::restore::SendRequest request;
    std::optional<std::string> asText;
    std::optional<std::string> pauseText;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            request.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return kExitSent;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", title().c_str(), KELVARA_VERSION);
            return kExitSent;
        }
        std::string value;
        if (optionValue(argc, argv, i, "--as", value)) {
            asText = value;
        } else if (optionValue(argc, argv, i, "--pause", value)) {
            pauseText = value;
        } else {
            std::fprintf(stderr, "%s: unknown or incomplete argument '%s'\n", title().c_str(),
                         argv[i]);
            printUsage(stderr);
            return kExitUsage;
        }
    }
    if (asText) {
        const auto range = kelvara::retrieval::kProgramRange;
        const auto as = numberIn(*asText, range.min, range.max);
        if (!as) {
            return kExitUsage;
        }
        request.asProgram = *as;
    }
    if (pauseText) {
        const auto pause = numberIn(*pauseText, 0, kelvara::restore::kLongestPauseMs);
        if (!pause) {
            return kExitUsage;
        }
        request.pauseMs = *pause;
    }
    if (request.files.empty()) {
        std::fprintf(stderr, "%s: no program file named\n", title().c_str());
        printUsage(stderr);
        return kExitUsage;
    }

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }

    SendConsoleFrontEnd frontEnd(stdout, stderr, isatty(STDERR_FILENO) == 1);
    const SendOutcome outcome = kelvara::restore::runSend(frontEnd, request);
    printSummary(outcome);
    return exitStatus(outcome);
}
