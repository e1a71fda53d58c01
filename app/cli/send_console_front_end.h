// The send run's front end on a terminal: status texts go to standard
// output, message boxes to standard error after the program's name, a stop
// signal is Stop. Nothing is asked:
// naming the files on the command line is the confirmation.
#pragma once

#include <cstdio>
#include <string>

#include "app/cli/console_reports.h"
#include "app/cli/console_run_front_end.h"
#include "restore/send_front_end.h"

namespace kelvara::cli {

class SendConsoleFrontEnd final : public ConsoleRunFrontEnd<restore::SendFrontEnd> {
  public:
    using ConsoleRunFrontEnd::ConsoleRunFrontEnd;
};

}  // namespace kelvara::cli
