/*
 * Parses the command line on construction and decides from the result whether the program ends
 * before its run. beforeRun() returns at the first step that applies, so a faulty command line is
 * reported even when it also asks for help. When it returns no status, the ports have been chosen
 * for the run that follows.
 */
#include "app/cli/console_program.h"

#include <cstdio>
#include <string>

#include "app/cli/console_setup.h"
#include "app/cli/diagnostic.h"
#include "app/cli/port_listing.h"
#include "app/cli/port_report.h"
#include "app/cli/version_text.h"
#include "platform/framework/core/application_title.h"
#include "platform/midi/selection/midi_ports.h"

namespace kelvara::cli {

ConsoleProgram::ConsoleProgram(std::span<const OptionSpec> options,
                               const std::vector<std::string>& args)
    : arguments_(parseArguments(options, args)) {}

std::optional<int> ConsoleProgram::beforeRun(Operands operands, void (*printUsage)()) const {
    if (!arguments_.accepted()) {
        printUsageError(stderr, arguments_.error);
        return kExitUsage;
    }
    if (operands == Operands::Refused && !arguments_.operands.empty()) {
        printUsageError(stderr, "extra operand '" + arguments_.operands.front() + "'");
        return kExitUsage;
    }
    // Tested in a fixed order: with both --help and --version given, the help is printed whichever
    // came first.
    if (arguments_.has(kHelp)) {
        printUsage();
        return kExitSuccess;
    }
    if (arguments_.has(kVersion)) {
        std::fputs(versionText(framework::applicationTitle()).c_str(), stdout);
        return kExitSuccess;
    }

    // Comes before the listing because the selection read back there must include --in and --out;
    // an option not given passes an empty text.
    choosePorts(arguments_.valueOf(kIn), arguments_.valueOf(kOut));
    if (arguments_.has(kListPorts)) {
        const midi::PortSelection chosen = midi::effectiveSelection();
        const std::string listing =
            portListing(midi::listPorts(), !chosen.input.empty() || !chosen.output.empty());
        std::fputs(listing.c_str(), stdout);
        return kExitSuccess;
    }
    return std::nullopt;
}

ConsoleReports ConsoleProgram::reports() const {
    return ConsoleReports::chosen(arguments_.has(kQuiet), isTerminal(stderr));
}

}  // namespace kelvara::cli
