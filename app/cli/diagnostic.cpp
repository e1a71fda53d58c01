/*
 * Puts the application title before a message and writes it as one line; a usage error adds a
 * second line, without that prefix, pointing to --help.
 */
#include "app/cli/diagnostic.h"

#include <string>

#include "app/cli/progress_line.h"
#include "platform/framework/core/application_title.h"

namespace kelvara::cli {

void printDiagnostic(std::FILE* err, std::string_view text) {
    writeLine(err, framework::applicationTitle() + ": " + std::string(text));
}

void printUsageError(std::FILE* err, std::string_view text) {
    printDiagnostic(err, text);
    writeLine(err, "Try '" + framework::applicationTitle() + " --help'.");
}

}  // namespace kelvara::cli
