// --help's option lines and the manual pages' option entries, as the option
// tables make them.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/cli/command_line_options.h"
#include "app/cli/option_help.h"
#include "app/cli/option_manual.h"
#include "app/cli/retrieve_options.h"
#include "app/cli/send_options.h"
#include "app/dialog_options.h"

namespace {

using kelvara::cli::OptionSpec;

// One row of each shape: a letter and a value, a long name alone, a name
// too long for the column, two help lines.
constexpr OptionSpec kShapes[] = {
    {1, 's', "start", "N", "the first", "The first."},
    {2, '\0', "verify", "", "ask twice", "Ask twice.\n"},
    {3, '\0', "compare", "DIR", "compare each\nwith its file", "Compare\n.IR DIR ."},
    {4, 'p', "parents", "", "create the folder", "Create it."},
};

TEST(OptionHelp, NamesOnTheLeftTheirLinesInOneColumn) {
    EXPECT_EQ(kelvara::cli::optionsHelp(kShapes),
              "  -s, --start=N     the first\n"
              "      --verify      ask twice\n"
              "      --compare=DIR compare each\n"
              "                    with its file\n"
              "  -p, --parents     create the folder\n");
    // Short names: the column follows them.
    constexpr OptionSpec kShort[] = {
        {1, 'h', "help", "", "print this help", ""},
        {2, 'x', "", "N", "a letter\nalone", ""},
    };
    EXPECT_EQ(kelvara::cli::optionsHelp(kShort),
              "  -h, --help  print this help\n"
              "  -x N        a letter\n"
              "              alone\n");
}

TEST(OptionManual, HeadingsInBoldValuesInItalicsDashesEscaped) {
    EXPECT_EQ(kelvara::cli::optionsManual(kShapes),
              ".TP\n.BR \\-s \", \" \\-\\-start \" \\fIN\\fP\"\nThe first.\n"
              ".TP\n.B \\-\\-verify\nAsk twice.\n"
              ".TP\n.BI \\-\\-compare \" DIR\"\nCompare\n.IR DIR .\n"
              ".TP\n.BR \\-p \", \" \\-\\-parents\nCreate it.\n");
}

// Every row of the programs' tables has its texts, and its help lines fit
// beside the column.
TEST(OptionTables, EveryOptionSaysWhatItDoesInBoth) {
    const std::pair<std::string_view, std::span<const OptionSpec>> tables[] = {
        {"kelvara", kelvara::app::kDialogOptions},
        {"kelvara-retrieve", kelvara::cli::retrieve::kOptions},
        {"kelvara-send", kelvara::cli::send::kOptions},
    };
    for (const auto& [program, table] : tables) {
        for (const OptionSpec& spec : table) {
            SCOPED_TRACE(std::string(program) + " --" + std::string(spec.longName));
            EXPECT_FALSE(spec.help.empty());
            EXPECT_FALSE(spec.manual.empty());
            // A blank line would end the manual's tagged paragraph.
            EXPECT_EQ(spec.manual.find("\n\n"), std::string_view::npos);
        }
        const std::string help = kelvara::cli::optionsHelp(table);
        for (std::size_t at = 0; at < help.size();) {
            const std::size_t end = help.find('\n', at);
            EXPECT_LE(end - at, kelvara::cli::kHelpWidth)
                << program << ": " << help.substr(at, end - at);
            at = end + 1;
        }
    }
}

}  // namespace
