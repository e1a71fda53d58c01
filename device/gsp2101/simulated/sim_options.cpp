/*
 * Turns one option string into a SimOptions, or a reason why it cannot. The text is cut at commas
 * into items, each item at its first "=" into a name and a value, and program lists go through
 * parseSelection into a ProgramSet. Items are applied from left to right on one SimOptions, so
 * program lists given twice add up while a number given twice keeps the later one. The first bad
 * item ends the parsing, and nothing of the half-filled options is returned.
 */
#include "device/gsp2101/simulated/sim_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace kelvara::sim {

ProgramSet ProgramSet::all() {
    ProgramSet set;
    set.add(1, kProgramCount);
    return set;
}

void ProgramSet::add(int first, int last) {
    // The bounds are clipped here, so add(250, 300) chooses 250 to 256, and a first above last
    // chooses nothing.
    for (int n = std::max(first, 1); n <= std::min(last, kProgramCount); ++n) {
        chosen_.set(static_cast<std::size_t>(n - 1));
    }
}

bool ProgramSet::contains(int programNumber) const {
    return programNumber >= 1 && programNumber <= kProgramCount &&
           chosen_.test(static_cast<std::size_t>(programNumber - 1));
}

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When no separator is left, find gives npos and min makes it the end of the text; start
        // then passes the size and the loop ends. An empty text therefore gives one empty part,
        // and "3+" gives "3" and an empty one.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot read and still reports success, so the end
    // has to be compared too: "12x" is refused.
    return !text.empty() && result.ec == std::errc{} && result.ptr == end;
}

// "3", "3-9" and "3+7+10-20".
bool parseSelection(std::string_view text, ProgramSet& set) {
    for (std::string_view part : split(text, '+')) {
        // Only the first dash divides the part. "3-9-12" leaves "9-12" as the last number and "-3"
        // leaves an empty first one, and parseNumber refuses both.
        const std::size_t dash = part.find('-');
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            if (!parseNumber(part, first))
                return false;
            last = first;
        } else if (!parseNumber(part.substr(0, dash), first) ||
                   !parseNumber(part.substr(dash + 1), last)) {
            return false;
        }
        // Checked before add, which would clip a range such as 250-300 without a word instead of
        // refusing it.
        if (first < 1 || last > kProgramCount || first > last)
            return false;
        set.add(first, last);
    }
    return true;
}

}  // namespace

std::optional<SimOptions> parseSimOptions(std::string_view text, std::string* error) {
    SimOptions options;
    auto fail = [&](std::string_view item, std::string_view why) {
        if (error != nullptr) {
            *error = "bad option '" + std::string(item) + "': " + std::string(why);
        }
        return std::nullopt;
    };
    for (std::string_view item : split(text, ',')) {
        // Skipping empty items makes an empty string mean the defaults and lets a trailing comma
        // pass.
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const bool hasValue = equals != std::string_view::npos;
        const std::string_view value = hasValue ? item.substr(equals + 1) : std::string_view{};

        ProgramSet* selection = nullptr;
        // With a value, as in "instant=1", no branch matches and the item ends as an unknown
        // option.
        if (name == "instant" && !hasValue) {
            options.instant = true;
        } else if (name == "silent") {
            selection = &options.silent;
        } else if (name == "single-block") {
            selection = &options.singleBlock;
        } else if (name == "not-dump") {
            selection = &options.notDump;
        } else if (name == "no-packet") {
            selection = &options.noPacket;
        } else if (name == "unrelated") {
            selection = &options.unrelated;
        } else if (name == "oversize") {
            selection = &options.oversize;
        } else if (name == "lose") {
            selection = &options.lose;
        } else if (name == "flip") {
            selection = &options.flip;
        } else if (name == "splice") {
            selection = &options.splice;
        } else if (name == "splice-every") {
            selection = &options.spliceEvery;
        } else if (name == "bad-store") {
            selection = &options.badStore;
        } else if (name == "silent-from") {
            int first = 0;
            if (!parseNumber(value, first) || first < 1 || first > kProgramCount) {
                return fail(item, "expected a program number 1-256");
            }
            options.silent.add(first, kProgramCount);
        } else if (name == "late") {
            // "6000@7" splits at 4 into the delay 6000 and the list "7". Without an "@" the whole
            // value is the delay and it applies to every program. There is one delay for all late
            // programs, so a second late item changes it for those of the first as well.
            const std::size_t at = value.find('@');
            if (!parseNumber(value.substr(0, at), options.lateMs)) {
                return fail(item, "expected late=MS or late=MS@PROGRAMS");
            }
            if (at == std::string_view::npos) {
                options.late = ProgramSet::all();
            } else if (!parseSelection(value.substr(at + 1), options.late)) {
                return fail(item, "bad program list");
            }
        } else if (name == "chatter") {
            if (!parseNumber(value, options.chatterMs) || options.chatterMs == 0)
                return fail(item, "expected chatter=MS, MS at least 1");
        } else if (name == "seed") {
            if (!parseNumber(value, options.seed))
                return fail(item, "expected a number");
        } else if (name == "faults") {
            // Plain decimals only: from_chars reads neither hexadecimal nor
            // a sign of +, and "nan" or "inf" are no chance.
            const auto* end = value.data() + value.size();
            const auto result =
                std::from_chars(value.data(), end, options.faults, std::chars_format::fixed);
            // A NaN is neither below 0 nor above 1, so the range checks alone would let it
            // through.
            if (value.empty() || result.ec != std::errc{} || result.ptr != end ||
                !std::isfinite(options.faults) || options.faults < 0.0 || options.faults > 1.0) {
                return fail(item, "expected a chance from 0 to 1, such as 0.2");
            }
        } else {
            return fail(item, "unknown option");
        }
        if (selection != nullptr) {
            // No "=" means every program, but "silent=" with nothing after it is a list with one
            // empty part and is refused.
            if (!hasValue) {
                *selection = ProgramSet::all();
            } else if (!parseSelection(value, *selection)) {
                return fail(item, "bad program list (e.g. 3 or 3-9 or 3+7+10-20)");
            }
        }
    }
    return options;
}

}  // namespace kelvara::sim
