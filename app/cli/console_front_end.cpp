#include "app/cli/console_front_end.h"

#include <optional>
#include <utility>

#include "app/cli/diagnostic.h"
#include "app/cli/number_option.h"
#include "app/cli/port_report.h"
#include "platform/file/file_exception.h"
#include "platform/framework/core/framework_strings.h"

namespace kelvara::cli {

ConsoleFrontEnd::ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err,
                                 ConsoleReports reports)
    : ConsoleRunFrontEnd(out, err, reports, retrieval::texts::kReady), fields_(std::move(fields)) {}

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
    const std::optional<std::uint32_t> value =
        numberOption(err_, option, text, range.min, range.max);
    if (value) {
        member = *value;
    }
    return value.has_value();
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
    return createsFolder_ || RetrievalFrontEnd::createMissingFolder(folder);
}

void ConsoleFrontEnd::requestCameBack() {
    printDiagnostic(err_, loopbackHint());
}

void ConsoleFrontEnd::otherPortsMayHoldTheDevice() {
    printDiagnostic(err_, findDeviceHint());
}

void ConsoleFrontEnd::reportFileException(const CFileException& error) {
    printDiagnostic(err_, error.reportText());
}

void ConsoleFrontEnd::reportOutOfMemory() {
    printDiagnostic(err_, framework::kOutOfMemory);
}

}  // namespace kelvara::cli
