// The dialog's number and range exchange on store, shared with the command
// line so that both judge a typed number the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::framework {

inline constexpr char kPositiveIntegerPrompt[] = "Please enter a positive integer.";

// Reads a field's text as an unsigned 32-bit number. Only the first 31
// characters count; blanks and tabs may surround the number, a plus sign may
// lead it, and a value too large for 32 bits reads as 4294967295 (the range
// check then rejects it). nullopt means "Please enter a positive integer.".
std::optional<std::uint32_t> parseNumberField(std::string_view text);

// "Please enter an integer between 1 and 200."
std::string rangePrompt(std::uint32_t min, std::uint32_t max);

}  // namespace kelvara::framework
