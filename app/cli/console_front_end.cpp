#include "app/cli/console_front_end.h"

#include <optional>
#include <utility>

#include "app/cli/diagnostic.h"
#include "app/cli/port_report.h"
#include "app/cli/progress_line.h"
#include "app/cli/stop_signals.h"
#include "exchange/stop_flag.h"
#include "platform/file/file_exception.h"
#include "platform/framework/framework_strings.h"
#include "platform/framework/number_exchange.h"

namespace kelvara::cli {

ConsoleFrontEnd::ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err,
                                 ConsoleReports reports)
    : fields_(std::move(fields)), out_(out), err_(err), reports_(reports) {}

// The dialog's data exchange in its order: start, end, save-as, directory.
// Only the first rejected field is reported; later members stay untouched.
bool ConsoleFrontEnd::store() {
    if (!storeNumber("--start", fields_.startProgram, startProgram_, retrieval::kProgramRange) ||
        !storeNumber("--end", fields_.endProgram, endProgram_, retrieval::kProgramRange) ||
        !storeNumber("--save-as", fields_.saveAsProgram, saveAsProgram_, retrieval::kSaveAsRange)) {
        return false;
    }
    destDir_ = fields_.destDir;
    return true;
}

bool ConsoleFrontEnd::storeNumber(const char* option, const std::string& text,
                                  std::uint32_t& member, retrieval::FieldRange range) {
    const std::optional<std::uint32_t> value = framework::parseNumberField(text);
    if (!value) {
        printDiagnostic(err_, std::string(option) + ": " + framework::kPositiveIntegerPrompt);
        return false;
    }
    member = *value;
    if (member < range.min || member > range.max) {
        printDiagnostic(err_,
                        std::string(option) + ": " + framework::rangePrompt(range.min, range.max));
        return false;
    }
    return true;
}

// A show writes the status line only when it changed, as the dialog's
// controls are rewritten only when their text differs.
//
// The flush is the run's first step once both ports are open: the ports it
// opened are named just before it.
void ConsoleFrontEnd::show() {
    if (status_ == shownStatus_ || !reports_.statusTexts) {
        return;
    }
    if (status_ == retrieval::texts::kFlushing && !portsNamed_) {
        portsNamed_ = true;
        if (const std::string ports = openedPortsText(); !ports.empty()) {
            printDiagnostic(err_, ports);
        }
    }
    shownStatus_ = status_;
    writeLine(out_, status_);
}

void ConsoleFrontEnd::errorBox(const std::string& text) {
    printDiagnostic(err_, withOpenFailureReason(text));
}

// "Unable to open output file /backup/Grand Hall(1).gsp-2101: Permission
// denied": the box's text, and what only a terminal has room for.
void ConsoleFrontEnd::fileOpenFailed(const std::string& text, std::uint16_t,
                                     const std::string& fileName, const std::string& reason) {
    printDiagnostic(err_, text + " " + fileName + (reason.empty() ? "" : ": " + reason));
}

bool ConsoleFrontEnd::createMissingFolder(const std::string& folder) {
    return createsFolder_ || RetrievalFrontEnd::createMissingFolder(folder);
}

void ConsoleFrontEnd::requestCameBack() {
    printDiagnostic(err_, loopbackHint());
}

void ConsoleFrontEnd::pump() {
    if (stopSignalled()) {
        g_stopRequested = 1;
    }
}

void ConsoleFrontEnd::progress(unsigned done, unsigned total) {
    if (reports_.progress) {
        showProgress(err_, done, total);
    }
}

void ConsoleFrontEnd::reportFileException(const CFileException& error) {
    printDiagnostic(err_, error.reportText());
}

void ConsoleFrontEnd::reportOutOfMemory() {
    printDiagnostic(err_, framework::kOutOfMemory);
}

}  // namespace kelvara::cli
