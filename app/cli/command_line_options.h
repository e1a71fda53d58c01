// The command-line programs' options, read as GNU programs read theirs: a
// long option takes its value after "=" or as the next argument, and may be
// shortened to any prefix that names it alone; short options stand alone or
// bundled ("-hV"), a short option's value follows it in the same argument or
// the next ("-s5", "-s 5"); operands may come between options, and "--" ends
// the options. One table per program says which options it has, and each
// row carries what the program's --help and its manual page say about the
// option (option_help.h, option_manual.h), so that an option is added in one
// place.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::cli {

struct OptionSpec {
    int id;                     // the program's own name for the option
    char shortName;             // '\0': a long option only
    std::string_view longName;  // without its "--"
    // What the value is called in the help and the manual page ("N",
    // "DIR"); empty for an option without a value.
    std::string_view valueName;
    // The option's lines in --help, broken where the sense allows, each
    // after the first on a line of its own ('\n'); they are indented to
    // the descriptions' column and fit in 79 columns with it.
    std::string_view help;
    // The option's paragraph in the manual page, in man(7) roff, under a
    // heading made from its names.
    std::string_view manual;

    constexpr bool takesValue() const { return !valueName.empty(); }
};

// No two rows of `specs` share an id, a letter or a long name: the tables
// check themselves with it at compile time.
constexpr bool namesAreDistinct(std::span<const OptionSpec> specs) {
    for (std::size_t one = 0; one < specs.size(); ++one) {
        for (std::size_t other = one + 1; other < specs.size(); ++other) {
            const OptionSpec& a = specs[one];
            const OptionSpec& b = specs[other];
            if (a.id == b.id || a.longName == b.longName ||
                (a.shortName != '\0' && a.shortName == b.shortName)) {
                return false;
            }
        }
    }
    return true;
}

struct GivenOption {
    int id;
    std::string value;  // empty for an option without a value
};

struct ParsedArguments {
    std::vector<GivenOption> options;   // in the order given
    std::vector<std::string> operands;  // in the order given
    // Why the command line was refused, in GNU's words ("unknown option
    // '--x'", "option requires an argument -- 's'"), without the program's
    // name; empty when it was accepted. Parsing stops at the first fault.
    std::string error;

    bool accepted() const { return error.empty(); }
    // The value of the option `id` given last (the last one wins, as in
    // GNU's programs); nullptr when it was not given.
    const std::string* last(int id) const;
    bool has(int id) const;
    // That value, or an empty text when the option was not given.
    std::string valueOf(int id) const;
};

// `args`: the arguments after the program's name.
ParsedArguments parseArguments(std::span<const OptionSpec> specs,
                               const std::vector<std::string>& args);

}  // namespace kelvara::cli
