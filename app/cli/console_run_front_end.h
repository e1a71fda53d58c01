// What a run's front end does alike on a terminal, for kelvara-retrieve's
// retrieval and kelvara-send's send: status texts go to standard output,
// each once, when it changed, as the dialog rewrites a control only when its
// text differs; message boxes go to standard error after the program's
// name; a stop signal is Stop; the ports opened are named before the run
// uses them.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "app/cli/console_reports.h"
#include "app/cli/diagnostic.h"
#include "app/cli/port_report.h"
#include "app/cli/progress_line.h"
#include "app/cli/standard_output.h"
#include "app/cli/stop_signals.h"
#include "exchange/run_front_end.h"
#include "exchange/stop_flag.h"

namespace kelvara::cli {

// `FrontEnd`: the run's own front end, a exchange::RunFrontEnd.
template <class FrontEnd>
class ConsoleRunFrontEnd : public FrontEnd {
  public:
    // `status`: the status the front end starts with, not written.
    ConsoleRunFrontEnd(std::FILE* out, std::FILE* err, ConsoleReports reports,
                       std::string status = {})
        : out_(out),
          err_(err),
          reports_(reports),
          status_(status),
          shownStatus_(std::move(status)) {}

    void setStatus(const std::string& text) override { status_ = text; }

    void show() override {
        if (status_ == shownStatus_ || !reports_.statusTexts) {
            return;
        }
        shownStatus_ = status_;
        if (outputFailed_) {
            return;
        }
        if (int reason = 0; !writeLine(out_, status_, &reason)) {
            outputFailed_ = true;
            reportWriteError(reason);
        }
    }

    void errorBox(const std::string& text) override { printDiagnostic(err_, text); }

    // A standard output that no longer takes the status texts (its reader
    // gone, its disk full) stops the run as a stop signal does: after the
    // program or file in hand, which is finished, and the program then ends
    // with the status of a write error.
    void pump() override {
        if (stopSignalled() || outputFailed_) {
            g_stopRequested = 1;
        }
    }

    void progress(unsigned done, unsigned total) override {
        if (reports_.progress) {
            showProgress(err_, done, total);
        }
    }

    void portsOpened() override {
        if (!reports_.statusTexts) {
            return;
        }
        if (const std::string ports = openedPortsText(); !ports.empty()) {
            printDiagnostic(err_, ports);
        }
    }

    // The box's text and, in the same line, why the MIDI layer refused.
    void portRefused(exchange::PortDirection direction, const std::string& text) override {
        printDiagnostic(err_, withOpenFailureReason(direction, text));
    }

  protected:
    std::FILE* out_;
    std::FILE* err_;
    ConsoleReports reports_;

  private:
    bool outputFailed_ = false;
    std::string status_;
    std::string shownStatus_;
};

}  // namespace kelvara::cli
