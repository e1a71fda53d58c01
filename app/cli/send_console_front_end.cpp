#include "app/cli/send_console_front_end.h"

#include "app/cli/diagnostic.h"
#include "app/cli/port_report.h"
#include "app/cli/stop_signals.h"
#include "platform/midi/midi_ports.h"
#include "retrieval/stop_flag.h"

namespace kelvara::cli {

SendConsoleFrontEnd::SendConsoleFrontEnd(std::FILE* out, std::FILE* err, bool showProgress)
    : out_(out), err_(err), showProgress_(showProgress) {}

// A status is written once, when it changed, as on kelvara-retrieve.
void SendConsoleFrontEnd::show() {
    if (status_ == shownStatus_) {
        return;
    }
    shownStatus_ = status_;
    std::fprintf(out_, "%s\n", status_.c_str());
    std::fflush(out_);
}

void SendConsoleFrontEnd::errorBox(const std::string& text) {
    printDiagnostic(err_, withOpenFailureReason(text));
}

void SendConsoleFrontEnd::sending(bool active) {
    if (!active) {
        return;
    }
    if (const std::string port = openedPortsText(midi::openedInput(), midi::openedOutput());
        !port.empty()) {
        printDiagnostic(err_, port);
    }
}

void SendConsoleFrontEnd::pump() {
    if (stopSignalled()) {
        g_stopRequested = 1;
    }
}

void SendConsoleFrontEnd::progress(unsigned done, unsigned total) {
    if (!showProgress_) {
        return;
    }
    std::fprintf(err_, "[%u/%u]\n", done, total);
    std::fflush(err_);
}

}  // namespace kelvara::cli
