/*
 * Finds a port by a case-blind substring search in list order, so the index it returns holds only
 * for the list it was given.
 */
#include "platform/midi/drivers/rtmidi/port_choice.h"

#include <algorithm>
#include <cctype>

namespace kelvara::midi {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // signed char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<unsigned> choosePort(const std::vector<std::string>& names, std::string_view wanted) {
    if (names.empty())
        return std::nullopt;
    if (wanted.empty())
        return 0u;
    const std::string needle = lowered(wanted);
    for (unsigned i = 0; i < names.size(); ++i) {
        if (lowered(names[i]).find(needle) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

}  // namespace kelvara::midi
