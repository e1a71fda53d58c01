#include "app/cli/console_front_end.h"

#include <csignal>
#include <optional>
#include <utility>

#include "platform/file/file_exception.h"
#include "platform/framework/application_title.h"
#include "platform/framework/framework_strings.h"
#include "platform/framework/number_exchange.h"
#include "platform/midi/midi_ports.h"
#include "retrieval/stop_flag.h"

namespace kelvara::cli {
namespace {

volatile std::sig_atomic_t stopRequests = 0;

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(FieldTexts fields, std::FILE* out, std::FILE* err,
                                 bool showProgress)
    : fields_(std::move(fields)), out_(out), err_(err), showProgress_(showProgress) {}

void ConsoleFrontEnd::requestStop() {
    stopRequests = 1;
}

// The dialog's data exchange in its order: start, end, save-as, directory.
// Only the first rejected field is reported; later members stay untouched.
bool ConsoleFrontEnd::store() {
    if (!storeNumber(fields_.startProgram, startProgram_, retrieval::kProgramRange) ||
        !storeNumber(fields_.endProgram, endProgram_, retrieval::kProgramRange) ||
        !storeNumber(fields_.saveAsProgram, saveAsProgram_, retrieval::kSaveAsRange)) {
        return false;
    }
    destDir_ = fields_.destDir;
    return true;
}

bool ConsoleFrontEnd::storeNumber(const std::string& text, std::uint32_t& member,
                                  retrieval::FieldRange range) {
    const std::optional<std::uint32_t> value = framework::parseNumberField(text);
    if (!value) {
        prompt(framework::kPositiveIntegerPrompt);
        return false;
    }
    member = *value;
    if (member < range.min || member > range.max) {
        prompt(framework::rangePrompt(range.min, range.max));
        return false;
    }
    return true;
}

// A show writes the status line only when it changed, as the dialog's
// controls are rewritten only when their text differs.
void ConsoleFrontEnd::show() {
    if (status_ == shownStatus_) {
        return;
    }
    shownStatus_ = status_;
    std::fprintf(out_, "%s\n", status_.c_str());
    std::fflush(out_);
}

void ConsoleFrontEnd::errorBox(const std::string& text) {
    std::fprintf(err_, "Error: %s\n", text.c_str());
    // Why the MIDI layer refused the port, once (the layer itself prints nothing).
    const bool input = text == retrieval::texts::kInputOpenFailed;
    if (input || text == retrieval::texts::kOutputOpenFailed) {
        const std::string reason = midi::lastOpenFailure(input);
        if (!reason.empty()) {
            std::fprintf(err_, "%s: MIDI %s not opened: %s\n",
                         framework::applicationTitle().c_str(), input ? "input" : "output",
                         reason.c_str());
        }
    }
    std::fflush(err_);
}

void ConsoleFrontEnd::prompt(const std::string& text) {
    std::fprintf(err_, "%s: %s\n", framework::applicationTitle().c_str(), text.c_str());
    std::fflush(err_);
}

void ConsoleFrontEnd::pump() {
    if (stopRequests != 0) {
        g_stopRequested = 1;
    }
}

void ConsoleFrontEnd::progress(unsigned done, unsigned total) {
    if (!showProgress_) {
        return;
    }
    std::fprintf(err_, "[%u/%u]\n", done, total);
    std::fflush(err_);
}

void ConsoleFrontEnd::reportFileException(const CFileException& error) {
    prompt(error.reportText());
}

void ConsoleFrontEnd::reportOutOfMemory() {
    prompt(framework::kOutOfMemory);
}

}  // namespace kelvara::cli
