// The send run's front end on a terminal: status texts go to standard
// output, message boxes to standard error after the program's name, a stop
// signal is Stop. Nothing is asked:
// naming the files on the command line is the confirmation.
#pragma once

#include <cstdio>
#include <string>

#include "app/cli/console_reports.h"
#include "restore/send_front_end.h"

namespace kelvara::cli {

class SendConsoleFrontEnd final : public restore::SendFrontEnd {
  public:
    SendConsoleFrontEnd(std::FILE* out, std::FILE* err, ConsoleReports reports);

    void setStatus(const std::string& text) override { status_ = text; }
    void show() override;
    void errorBox(const std::string& text) override;
    void pump() override;
    void progress(unsigned done, unsigned total) override;
    // Names the MIDI output once it is open, before the first file goes.
    void sending(bool active) override;

  private:
    std::FILE* out_;
    std::FILE* err_;
    ConsoleReports reports_;
    std::string status_;
    std::string shownStatus_;
};

}  // namespace kelvara::cli
