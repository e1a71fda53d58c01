#include "app/cli/diagnostic.h"

#include <string>

#include "platform/framework/application_title.h"

namespace kelvara::cli {

void printDiagnostic(std::FILE* err, std::string_view text) {
    const std::string line = framework::applicationTitle() + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), err);
    std::fflush(err);
}

void printUsageError(std::FILE* err, std::string_view text) {
    printDiagnostic(err, text);
    const std::string line = "Try '" + framework::applicationTitle() + " --help'.\n";
    std::fputs(line.c_str(), err);
    std::fflush(err);
}

}  // namespace kelvara::cli
