// The command-line programs' options, read as GNU programs read theirs: a
// long option takes its value after "=" or as the next argument, and may be
// shortened to any prefix that names it alone; short options stand alone or
// bundled ("-hV"), a short option's value follows it in the same argument or
// the next ("-s5", "-s 5"); operands may come between options, and "--" ends
// the options. One table per program says which options it has.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::cli {

struct OptionSpec {
    int id;                     // the program's own name for the option
    char shortName;             // '\0': a long option only
    std::string_view longName;  // without its "--"
    bool takesValue;
};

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
