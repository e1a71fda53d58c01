#include "restore/send_summary.h"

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
    std::string line = "sent " + std::to_string(outcome.sentCount()) + " of " +
                       std::to_string(outcome.files.size()) +
                       (outcome.files.size() == 1 ? " file" : " files");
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
