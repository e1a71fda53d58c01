/*
 * Builds the text in one pass, stretching last from each first number while the next is exactly
 * one higher.
 */
#include "retrieval/number_list.h"

#include <cstddef>

namespace kelvara::retrieval {

std::string numberList(const std::vector<std::uint16_t>& numbers) {
    std::string list;
    for (std::size_t first = 0; first < numbers.size();) {
        std::size_t last = first;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) {
            ++last;
        }
        list += (list.empty() ? "" : ", ") + std::to_string(numbers[first]);
        if (last - first >= 2) {
            list += "-" + std::to_string(numbers[last]);
        } else {
            // Two in a row stay separate: for 4, 5 last goes back to 4, and 5 starts the next
            // item.
            last = first;
        }
        first = last + 1;
    }
    return list;
}

}  // namespace kelvara::retrieval
