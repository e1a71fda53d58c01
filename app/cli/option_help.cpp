/*
 * Lays out an option table as two-column help: a first pass measures the widest names to fix the
 * column, a second writes each entry.
 */
#include "app/cli/option_help.h"

#include <algorithm>
#include <string_view>

namespace kelvara::cli {
namespace {

std::string namesOf(const OptionSpec& spec) {
    // Both branches give four characters, as do ", --" and "  --" below, so long names line up
    // with or without a short one.
    std::string names = spec.shortName != '\0' ? std::string("  -") + spec.shortName : "    ";
    if (!spec.longName.empty()) {
        names += spec.shortName != '\0' ? ", --" : "  --";
        names += spec.longName;
        if (spec.takesValue()) {
            names += "=" + std::string(spec.valueName);
        }
    } else if (spec.takesValue()) {
        // "-x N": only a short option's value stands apart.
        names += " " + std::string(spec.valueName);
    }
    return names;
}

}  // namespace

std::string optionsHelp(std::span<const OptionSpec> specs) {
    std::size_t widest = 0;
    for (const OptionSpec& spec : specs) {
        widest = std::max(widest, namesOf(spec).size());
    }
    const std::size_t column = std::min(widest + 2, kWidestHelpColumn);

    std::string help;
    for (const OptionSpec& spec : specs) {
        std::string line = namesOf(spec);
        // Names that reach past the column still get one space: 22 characters put the text at
        // offset 23.
        line.resize(std::max(column, line.size() + 1), ' ');
        std::string_view lines = spec.help;
        for (;;) {
            const std::size_t end = lines.find('\n');
            help += line;
            help += lines.substr(0, end);
            help += '\n';
            if (end == std::string_view::npos) {
                break;
            }
            lines.remove_prefix(end + 1);
            // Later help lines return to the common column, even under names that overran it.
            line.assign(column, ' ');
        }
    }
    return help;
}

}  // namespace kelvara::cli
