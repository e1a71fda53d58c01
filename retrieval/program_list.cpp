/*
 * Parses a typed list of programs into sorted numbers without repeats, or into one message about
 * the first bad part. parseProgramList cuts the text at commas, has programNumber check each end
 * of a range, and marks the programs in a table of flags that is read out at the end. A refusal
 * returns at once with no programs, even if earlier items were good.
 */
#include "retrieval/program_list.h"

#include <algorithm>
#include <optional>

#include "platform/framework/core/number_exchange.h"
#include "retrieval/field_limits.h"

namespace kelvara::retrieval {
namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// One number of the list, or why it is none.
std::optional<std::uint32_t> programNumber(std::string_view text, std::string_view item,
                                           std::string& problem) {
    const std::optional<std::uint32_t> number = framework::parseNumberField(text);
    if (!number) {
        problem = quoted(item) + ": " + framework::kPositiveIntegerPrompt;
        return std::nullopt;
    }
    if (*number < kProgramRange.min || *number > kProgramRange.max) {
        // Only the number out of range is quoted here, not its whole item: "4-250" is refused for
        // "250".
        problem =
            quoted(text) + ": " + framework::rangePrompt(kProgramRange.min, kProgramRange.max);
        return std::nullopt;
    }
    return number;
}

}  // namespace

ProgramList parseProgramList(std::string_view text) {
    ProgramList list;
    // The extra flag lets a program number serve as its own index; flag 0 stays unused.
    std::vector<bool> named(kProgramRange.max + 1, false);
    std::size_t itemNumber = 0;
    // The test is <= so that an empty item at the end is seen: "2," has length 2, begin becomes 2
    // after the comma, and item 2 is refused as empty. Without a further comma, begin becomes the
    // length plus 1 and the loop ends.
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string_view item = text.substr(begin, comma - begin);
        begin = comma + 1;
        ++itemNumber;
        if (item.find_first_not_of(" \t") == std::string_view::npos) {
            list.problem =
                "item " + std::to_string(itemNumber) + " of " + quoted(text) + " is empty.";
            return {{}, list.problem};
        }
        // A range is two numbers around its first "-"; a minus sign before
        // the first number makes that one no number.
        const std::size_t dash = item.find('-');
        const std::string_view firstText = item.substr(0, dash);
        const auto first = programNumber(firstText, item, list.problem);
        if (!first) {
            return {{}, list.problem};
        }
        std::uint32_t last = *first;
        if (dash != std::string_view::npos) {
            const auto second = programNumber(item.substr(dash + 1), item, list.problem);
            if (!second) {
                return {{}, list.problem};
            }
            if (*second < *first) {
                list.problem = quoted(item) + " runs backwards: write " + std::to_string(*second) +
                               "-" + std::to_string(*first) + ".";
                return {{}, list.problem};
            }
            last = *second;
        }
        // Both ends have passed the range check, so the index stays inside the table.
        for (std::uint32_t program = *first; program <= last; ++program) {
            named[program] = true;
        }
    }
    // Reading the flags upwards sorts and merges: "5,3-5" gives 3, 4, 5.
    for (std::uint32_t program = kProgramRange.min; program <= kProgramRange.max; ++program) {
        if (named[program]) {
            list.programs.push_back(static_cast<std::uint16_t>(program));
        }
    }
    return list;
}

}  // namespace kelvara::retrieval
