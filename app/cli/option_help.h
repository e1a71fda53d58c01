// The options' part of a program's --help, made from its option table: one
// entry an option, its names on the left ("-s, --start=N", "--verify"
// under the long names of the others) and its help lines in a column to
// their right.
#pragma once

#include <span>
#include <string>

#include "app/cli/command_line_options.h"

namespace kelvara::cli {

// The descriptions start two columns after the longest names, but not
// beyond this column: a long one such as "--compare=DIR" then stands one
// space before its text instead of pushing every description right.
inline constexpr std::size_t kWidestHelpColumn = 20;
// No line of the help is longer.
inline constexpr std::size_t kHelpWidth = 79;

std::string optionsHelp(std::span<const OptionSpec> specs);

}  // namespace kelvara::cli
