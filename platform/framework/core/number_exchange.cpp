#include "platform/framework/core/number_exchange.h"

#include <limits>

namespace kelvara::framework {
namespace {

constexpr std::size_t kSignificantChars = 31;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::uint32_t> parseNumberField(std::string_view text) {
    text = text.substr(0, kSignificantChars);
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == '-')
        return std::nullopt;
    const std::size_t numberStart = pos;

    if (pos < text.size() && text[pos] == '+')
        ++pos;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        if (value > kMax)
            value = kMax + 1;  // saturate; keeps the loop in range
        ++pos;
    }
    if (value > kMax)
        value = kMax;

    // A zero counts only when it was written as a zero: this turns away an
    // empty field, blanks, "+0" and text that does not start with a number.
    if (value == 0 && (numberStart >= text.size() || text[numberStart] != '0'))
        return std::nullopt;

    while (pos < text.size() && isBlank(text[pos])) ++pos;
    if (pos != text.size())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string rangePrompt(std::uint32_t min, std::uint32_t max) {
    return "Please enter an integer between " + std::to_string(min) + " and " +
           std::to_string(max) + ".";
}

}  // namespace kelvara::framework
