#include "restore/send_summary.h"

#include <algorithm>

namespace kelvara::restore {

namespace {

// The paths of the files that `pick` takes, joined with ", ".
template <typename Pick>
std::string pathsOf(const SendOutcome& outcome, Pick pick) {
    std::string paths;
    for (const SendOutcome::File& file : outcome.files) {
        if (pick(file)) {
            paths += (paths.empty() ? "" : ", ") + file.path;
        }
    }
    return paths;
}

}  // namespace

std::string sendSummary(const SendOutcome& outcome) {
    // A bank's programs are counted one by one: then the count is of
    // programs, not of files.
    const bool ofBanks = std::any_of(outcome.files.begin(), outcome.files.end(),
                                     [](const auto& file) { return file.ofBank; });
    const char* unit = ofBanks ? " program" : " file";
    std::string line = "sent " + std::to_string(outcome.sentCount()) + " of " +
                       std::to_string(outcome.files.size()) + unit +
                       (outcome.files.size() == 1 ? "" : "s");
    const std::string notSent = pathsOf(outcome, [](const auto& file) { return !file.sent; });
    if (!notSent.empty()) {
        line += "; not sent: " + notSent;
    }
    const std::string notAsSent =
        pathsOf(outcome, [](const auto& file) { return file.sent && !file.mismatch.empty(); });
    if (!notAsSent.empty()) {
        line += "; not as sent on the device: " + notAsSent;
    }
    return line;
}

}  // namespace kelvara::restore
