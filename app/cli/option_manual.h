// The entries of a manual page's OPTIONS section, in man(7) roff, made from
// the program's option table: one tagged paragraph an option, its names in
// bold and its value's name in italics as the heading ("-s, --start N"),
// the row's manual text under it.
#pragma once

#include <span>
#include <string>

#include "app/cli/command_line_options.h"

namespace kelvara::cli {

std::string optionsManual(std::span<const OptionSpec> specs);

}  // namespace kelvara::cli
