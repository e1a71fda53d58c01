// What kelvara-retrieve and kelvara-send do alike before their runs: the
// options both have, which each program's table lists after its own, and
// the steps that may end the program before a run, in one order: a refused
// command line, --help, --version, --in and --out, --list-ports.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/cli/command_line_options.h"
#include "app/cli/console_reports.h"

namespace kelvara::cli {

inline constexpr int kExitSuccess = 0;
// A command line or a value the program cannot run with.
inline constexpr int kExitUsage = 2;

// The options both programs have, after their own in the table (and so in
// the possibilities an ambiguous prefix lists); a program's own options
// take ids below kIn.
enum SharedOption : int { kIn = 1000, kOut, kListPorts, kQuiet, kHelp, kVersion };

// The two rows both programs' tables end with, word for word; the others
// of the shared options say what they do in each program's own terms.
inline constexpr OptionSpec kHelpOption{
    kHelp, 'h', "help", "", "print this help and exit", "Print a short help and exit."};
inline constexpr std::string_view kVersionManual =
    "Print the version, the copyright and the licence and exit.";
inline constexpr OptionSpec kVersionOption{
    kVersion, 'V', "version", "", "print the version and exit", kVersionManual};

// `specs` has a row for each shared option, which beforeRun() reads: the
// programs' tables check themselves with it at compile time.
constexpr bool holdsSharedOptions(std::span<const OptionSpec> specs) {
    for (const int shared : {kIn, kOut, kListPorts, kQuiet, kHelp, kVersion}) {
        bool found = false;
        for (const OptionSpec& spec : specs) {
            found = found || spec.id == shared;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

class ConsoleProgram {
  public:
    enum class Operands { Refused, Taken };

    // `options`: the program's table, the shared options among its rows;
    // `args`: the arguments after the program's name.
    ConsoleProgram(std::span<const OptionSpec> options, const std::vector<std::string>& args);

    const ParsedArguments& arguments() const { return arguments_; }

    // The steps before a run: the exit status when one of them ends the
    // program (the usage, the version or the port listing printed, or the
    // command line refused), nullopt when the run goes on. An operand where
    // the program takes none is refused before --help is read.
    std::optional<int> beforeRun(Operands operands, void (*printUsage)()) const;

    // What the run says besides its errors: -q, and whether standard error
    // is a terminal.
    ConsoleReports reports() const;

  private:
    ParsedArguments arguments_;
};

}  // namespace kelvara::cli
