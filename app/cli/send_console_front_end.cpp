/*
 * Shows a send run on a terminal. The run sets a status and calls show(), which writes it to out,
 * while errors, the opened port and the count go to err. Status lines go through writeLine(), so
 * that the count is redrawn beneath them.
 */
#include "app/cli/send_console_front_end.h"

#include "app/cli/diagnostic.h"
#include "app/cli/port_report.h"
#include "app/cli/progress_line.h"
#include "app/cli/stop_signals.h"
#include "exchange/stop_flag.h"
#include "platform/midi/midi_ports.h"

namespace kelvara::cli {

SendConsoleFrontEnd::SendConsoleFrontEnd(std::FILE* out, std::FILE* err, ConsoleReports reports)
    : out_(out), err_(err), reports_(reports) {}

// A status is written once, when it changed, as on kelvara-retrieve.
void SendConsoleFrontEnd::show() {
    // Both texts start empty, so a show() before the first status writes nothing.
    if (status_ == shownStatus_ || !reports_.statusTexts) {
        return;
    }
    shownStatus_ = status_;
    writeLine(out_, status_);
}

void SendConsoleFrontEnd::errorBox(const std::string& text) {
    printDiagnostic(err_, withOpenFailureReason(text));
}

void SendConsoleFrontEnd::sending(bool active) {
    if (!active || !reports_.statusTexts) {
        return;
    }
    if (const std::string port = openedPortsText(midi::openedInput(), midi::openedOutput());
        !port.empty()) {
        printDiagnostic(err_, port);
    }
}

void SendConsoleFrontEnd::pump() {
    // A first stop signal only sets the handler's own flag; it reaches g_stopRequested at the next
    // pump().
    if (stopSignalled()) {
        g_stopRequested = 1;
    }
}

void SendConsoleFrontEnd::progress(unsigned done, unsigned total) {
    if (reports_.progress) {
        showProgress(err_, done, total);
    }
}

}  // namespace kelvara::cli
