/*
 * Turns an option's text into a number within an inclusive range, printing one diagnostic for the
 * first check that fails, so that a caller only has to map nullopt to its exit status.
 */
#include "app/cli/number_option.h"

#include <string>

#include "app/cli/diagnostic.h"
#include "platform/framework/core/number_exchange.h"

namespace kelvara::cli {

std::optional<std::uint32_t> numberOption(std::FILE* err, std::string_view option,
                                          std::string_view text, std::uint32_t min,
                                          std::uint32_t max) {
    const std::optional<std::uint32_t> value = framework::parseNumberField(text);
    if (!value) {
        printDiagnostic(err, std::string(option) + ": " + framework::kPositiveIntegerPrompt);
        return std::nullopt;
    }
    // Both bounds pass: with 0 to 60000, 60000 is accepted and 60001 rejected.
    if (*value < min || *value > max) {
        printDiagnostic(err, std::string(option) + ": " + framework::rangePrompt(min, max));
        return std::nullopt;
    }
    return value;
}

}  // namespace kelvara::cli
