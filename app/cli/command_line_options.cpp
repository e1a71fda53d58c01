/*
 * Turns the argument list into options and operands by walking it once from the front.
 * Parser::run() sorts each argument by its leading dashes and hands it to readLong() or
 * readShorts(), which share next_ with it so that they can take the following argument as a value.
 * A fault is recorded through fail(), and the non-empty error text ends the walk. The lookups on
 * ParsedArguments then search the recorded options from the back.
 */
#include "app/cli/command_line_options.h"

#include <algorithm>
#include <cstddef>

namespace kelvara::cli {
namespace {

class Parser {
  public:
    Parser(std::span<const OptionSpec> specs, const std::vector<std::string>& args)
        : specs_(specs), args_(args) {}

    ParsedArguments run() {
        bool optionsEnded = false;
        // next_ moves past the argument before it is read, so it already points at a possible
        // value when readLong() or readShorts() looks for one.
        for (next_ = 0; next_ < args_.size() && result_.accepted();) {
            const std::string& arg = args_[next_++];
            // A lone "-" is shorter than two characters and so counts as an operand, as does an
            // empty argument.
            if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
                result_.operands.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg[1] == '-') {
                readLong(std::string_view(arg).substr(2));
            } else {
                readShorts(std::string_view(arg).substr(1));
            }
        }
        // The result is moved out, so a Parser is good for one run.
        return std::move(result_);
    }

  private:
    // "name", "name=value", or a prefix of a name.
    void readLong(std::string_view text) {
        // The split is at the first "=", so "--name=a=b" gives the value "a=b". Without one,
        // substr() up to npos takes the whole text as the name.
        const std::size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        const OptionSpec* spec = findLong(name, text);
        if (spec == nullptr) {
            return;
        }
        const std::string shown = "--" + std::string(spec->longName);
        if (!spec->takesValue()) {
            if (equals != std::string_view::npos) {
                fail("option '" + shown + "' doesn't allow an argument");
                return;
            }
            result_.options.push_back({spec->id, {}});
        } else if (equals != std::string_view::npos) {
            // "--name=" is accepted with an empty value and does not reach for the next argument.
            result_.options.push_back({spec->id, std::string(text.substr(equals + 1))});
        } else if (next_ < args_.size()) {
            // The next argument is taken as it stands, even when it begins with a dash or is "--".
            result_.options.push_back({spec->id, args_[next_++]});
        } else {
            fail("option '" + shown + "' requires an argument");
        }
    }

    // The option named `name` exactly, else the only one it is a prefix of.
    const OptionSpec* findLong(std::string_view name, std::string_view text) {
        std::vector<const OptionSpec*> candidates;
        for (const OptionSpec& spec : specs_) {
            if (spec.longName.empty()) {
                continue;
            }
            // An exact name wins at once, even when longer names begin with it and have already
            // been collected as candidates.
            if (spec.longName == name) {
                return &spec;
            }
            // An empty name, as in "--=x", is a prefix of every long name and so ends as ambiguous
            // when the table has more than one.
            if (spec.longName.starts_with(name)) {
                candidates.push_back(&spec);
            }
        }
        if (candidates.size() == 1) {
            return candidates.front();
        }
        if (candidates.empty()) {
            fail("unknown option '--" + std::string(text) + "'");
        } else {
            std::string possibilities;
            for (const OptionSpec* spec : candidates) {
                possibilities += " '--" + std::string(spec->longName) + "'";
            }
            fail("option '--" + std::string(name) +
                 "' is ambiguous; possibilities:" + possibilities);
        }
        return nullptr;
    }

    // One or more short options; one that takes a value takes the rest of
    // the argument, or the next argument when nothing is left.
    void readShorts(std::string_view letters) {
        // With a plain option q and an option s that takes a value, "-qs5" records q, then s with
        // "5", and stops there.
        for (std::size_t at = 0; at < letters.size(); ++at) {
            const char letter = letters[at];
            const auto spec = std::find_if(specs_.begin(), specs_.end(), [&](const OptionSpec& s) {
                return s.shortName != '\0' && s.shortName == letter;
            });
            if (spec == specs_.end()) {
                fail(std::string("invalid option -- '") + letter + "'");
                return;
            }
            if (!spec->takesValue()) {
                result_.options.push_back({spec->id, {}});
                continue;
            }
            if (at + 1 < letters.size()) {
                result_.options.push_back({spec->id, std::string(letters.substr(at + 1))});
            } else if (next_ < args_.size()) {
                result_.options.push_back({spec->id, args_[next_++]});
            } else {
                fail(std::string("option requires an argument -- '") + letter + "'");
            }
            // The option that takes a value uses up the rest of the argument, so no later letter
            // is read as an option.
            return;
        }
    }

    // The message must not be empty, since accepted() knows a fault only by its text.
    void fail(std::string message) { result_.error = std::move(message); }

    std::span<const OptionSpec> specs_;
    // Held by reference: the caller's list must last until run() returns, while the result holds
    // its own copies.
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    ParsedArguments result_;
};

}  // namespace

const std::string* ParsedArguments::last(int id) const {
    // Searching backwards finds the option given last. The pointer returned leads into options and
    // holds only while that vector lives unchanged.
    const auto found = std::find_if(options.rbegin(), options.rend(),
                                    [id](const GivenOption& option) { return option.id == id; });
    return found == options.rend() ? nullptr : &found->value;
}

bool ParsedArguments::has(int id) const {
    return last(id) != nullptr;
}

std::string ParsedArguments::valueOf(int id) const {
    const std::string* value = last(id);
    return value == nullptr ? std::string() : *value;
}

ParsedArguments parseArguments(std::span<const OptionSpec> specs,
                               const std::vector<std::string>& args) {
    return Parser(specs, args).run();
}

}  // namespace kelvara::cli
