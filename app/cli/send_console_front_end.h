// The send run's front end on a terminal: status texts go to standard
// output, message boxes to standard error, Ctrl-C is Stop. Nothing is asked:
// naming the files on the command line is the confirmation.
#pragma once

#include <cstdio>
#include <string>

#include "restore/send_front_end.h"

namespace kelvara::cli {

class SendConsoleFrontEnd final : public restore::SendFrontEnd {
  public:
    SendConsoleFrontEnd(std::FILE* out, std::FILE* err, bool showProgress);

    void setStatus(const std::string& text) override { status_ = text; }
    void show() override;
    void errorBox(const std::string& text) override;
    void pump() override;
    void progress(unsigned done, unsigned total) override;

    // Asks the run to stop after the file in hand; safe to call from a
    // signal handler (the next pump passes it on to the run).
    static void requestStop();

  private:
    std::FILE* out_;
    std::FILE* err_;
    bool showProgress_;
    std::string status_;
    std::string shownStatus_;
};

}  // namespace kelvara::cli
