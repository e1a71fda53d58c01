// Program numbers as a summary line lists them: "4, 9, 12-20".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara::retrieval {

// `numbers` in the order given; a run of three or more consecutive numbers
// is written as its first and last, joined by "-".
std::string numberList(const std::vector<std::uint16_t>& numbers);

}  // namespace kelvara::retrieval
