// Which of a driver's ports a device stands for: the first one whose name
// holds `wanted` (compared without regard to case), or the first port when
// nothing is wanted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::midi {

std::optional<unsigned> choosePort(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace kelvara::midi
