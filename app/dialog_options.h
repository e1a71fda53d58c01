// The dialog program's own options: what it reads, what its --help says and
// what its manual page says, one row an option; --help and kelvara(1)
// follow the table. Qt's options are not among them (dialog_command_line.h).
#pragma once

#include "app/cli/command_line_options.h"

namespace kelvara::app {

enum DialogOption : int { kDialogHelp, kDialogVersion };

inline constexpr cli::OptionSpec kDialogOptions[] = {
    {kDialogHelp, 'h', "help", "", "print this help and exit",
     "Print the help and exit; no display is needed."},
    {kDialogVersion, 'V', "version", "", "print the version and exit",
     R"(Print the version, the copyright and the licence and exit; no display is
needed.)"},
};
static_assert(cli::namesAreDistinct(kDialogOptions));

}  // namespace kelvara::app
