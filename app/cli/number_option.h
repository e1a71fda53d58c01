// A number given to an option, judged as the dialog judges a number field:
// a rejected value is said with the field's prompt after the option's name
// ("--start: Please enter a positive integer.", "--pause: Please enter an
// integer between 0 and 60000.").
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kelvara::cli {

// The number `text` names when it is one from `min` to `max`; otherwise
// nullopt, once the prompt naming `option` has been written to `err`.
std::optional<std::uint32_t> numberOption(std::FILE* err, std::string_view option,
                                          std::string_view text, std::uint32_t min,
                                          std::uint32_t max);

}  // namespace kelvara::cli
