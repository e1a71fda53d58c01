// What kelvara-retrieve and kelvara-send do alike before their runs: one
// option table, the program's own options followed by those both have, and
// the steps that may end the program before a run, in one order: a refused
// command line, --help, --version, --in and --out, --list-ports.
#pragma once

#include <optional>
#include <span>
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

class ConsoleProgram {
  public:
    enum class Operands { Refused, Taken };

    // `args`: the arguments after the program's name.
    ConsoleProgram(std::span<const OptionSpec> ownOptions, const std::vector<std::string>& args);

    const ParsedArguments& arguments() const { return arguments_; }

    // The steps before a run: the exit status when one of them ends the
    // program (the usage, the version or the port listing printed, or the
    // command line refused), nullopt when the run goes on. An operand where
    // the program takes none is refused before --help is read.
    std::optional<int> settle(Operands operands, void (*printUsage)()) const;

    // What the run says besides its errors: -q, and whether standard error
    // is a terminal.
    ConsoleReports reports() const;

  private:
    std::vector<OptionSpec> options_;
    ParsedArguments arguments_;
};

}  // namespace kelvara::cli
