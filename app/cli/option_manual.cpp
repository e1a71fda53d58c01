#include "app/cli/option_manual.h"

#include <string_view>

namespace kelvara::cli {
namespace {

// A dash in roff is a hyphen unless it is escaped; an option's dashes must
// stay minus signs, so that a search for "--start" finds them and a copied
// command line works.
std::string roff(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '-' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// ".BR \-s ", " \-\-start " \fIN\fP"", ".B \-\-verify", ".BI \-\-in " NAME"".
std::string headingOf(const OptionSpec& spec) {
    std::string bold;
    if (spec.shortName != '\0') {
        bold = roff(std::string("-") + spec.shortName);
    }
    if (!spec.longName.empty()) {
        bold += bold.empty() ? "" : " \", \" ";
        bold += roff("--" + std::string(spec.longName));
    }
    const bool both = spec.shortName != '\0' && !spec.longName.empty();
    if (!spec.takesValue()) {
        return (both ? ".BR " : ".B ") + bold;
    }
    if (both) {
        return ".BR " + bold + " \" \\fI" + roff(spec.valueName) + "\\fP\"";
    }
    return ".BI " + bold + " \" " + roff(spec.valueName) + "\"";
}

}  // namespace

std::string optionsManual(std::span<const OptionSpec> specs) {
    std::string entries;
    for (const OptionSpec& spec : specs) {
        entries += ".TP\n" + headingOf(spec) + "\n";
        entries += spec.manual;
        if (!spec.manual.ends_with('\n')) {
            entries += '\n';
        }
    }
    return entries;
}

}  // namespace kelvara::cli
