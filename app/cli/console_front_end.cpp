/*
 * Feeds the command line's field texts into the run's inputs and turns the run's error callbacks
 * into lines on standard error. store() fills inputs_, which inputs() then hands to the run;
 * status texts and progress are left to the base class. The error callbacks end in
 * printDiagnostic(), so their lines carry the program's name.
 */
#include "app/cli/console_front_end.h"

#include <optional>
#include <utility>

#include "app/cli/diagnostic.h"
#include "app/cli/port_report.h"
#include "platform/file/file_exception.h"
#include "platform/framework/core/framework_strings.h"

namespace kelvara::cli {

// The base class starts with kReady as the text already shown, so show() prints nothing until the
// status differs from it.
ConsoleFrontEnd::ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err,
                                 ConsoleReports reports)
    : ConsoleRunFrontEnd(out, err, reports, retrieval::texts::kReady), fields_(std::move(fields)) {}

bool ConsoleFrontEnd::store() {
    // The loop follows kRunFields and not the map's alphabetical order, which decides the field
    // reported when several are wrong.
    for (const retrieval::RunField& field : retrieval::kRunFields) {
        const auto typed = fields_.find(field.option);
        if (typed == fields_.end()) {
            continue;
        }
        // storeField() returns a prompt only for a rejected text. Fields stored before it keep
        // their new values in inputs_.
        if (const auto prompt = retrieval::storeField(inputs_, field, typed->second)) {
            printDiagnostic(err_, "--" + std::string(field.option) + ": " + *prompt);
            return false;
        }
    }
    return true;
}

void ConsoleFrontEnd::programErrorBox(const std::string& text, std::uint16_t program) {
    printDiagnostic(err_, retrieval::texts::ofProgram(program, text));
}

void ConsoleFrontEnd::programFailed(const std::string& text) {
    if (!reports_.statusTexts) {
        printDiagnostic(err_, text);
    }
}

// "Unable to open output file /backup/Grand Hall(1).gsp-2101: Permission
// denied": the box's text, and what only a terminal has room for.
void ConsoleFrontEnd::fileOpenFailed(const std::string& text, std::uint16_t,
                                     const std::string& fileName, const std::string& reason) {
    printDiagnostic(err_, text + " " + fileName + (reason.empty() ? "" : ": " + reason));
}

bool ConsoleFrontEnd::createMissingFolder(const std::string& folder) {
    // The base class is asked only when the flag is unset.
    return createsFolder_ || RetrievalFrontEnd::createMissingFolder(folder);
}

void ConsoleFrontEnd::requestCameBack() {
    printDiagnostic(err_, loopbackHint());
}

void ConsoleFrontEnd::reportFileException(const CFileException& error) {
    printDiagnostic(err_, error.reportText());
}

void ConsoleFrontEnd::reportOutOfMemory() {
    printDiagnostic(err_, framework::kOutOfMemory);
}

}  // namespace kelvara::cli
