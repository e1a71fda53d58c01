// A list of programs as a user types it: numbers and ranges joined by
// commas, "2,4-6,150". The command line's --programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::retrieval {

struct ProgramList {
    // In increasing order, each once: duplicates and overlaps are taken
    // once. Empty when the text was refused.
    std::vector<std::uint16_t> programs;
    // Why the text was refused, naming the bad part: "\"250\": Please enter
    // an integer between 1 and 200.", "\"x\": Please enter a positive
    // integer.", "\"6-4\" runs backwards: write 4-6.", "item 2 of \"2,,5\"
    // is empty."; empty when it was taken.
    std::string problem;
};

// Each number is read as the dialog reads a number field (blanks around
// it and a leading plus sign are allowed) and must be one of the device's
// programs.
ProgramList parseProgramList(std::string_view text);

}  // namespace kelvara::retrieval
