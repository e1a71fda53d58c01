// The program numbers of a summary line.
#include "retrieval/number_list.h"

#include <gtest/gtest.h>

namespace kelvara::retrieval {
namespace {

TEST(NumberList, RunsOfThreeOrMoreAreWrittenAsTheirEnds) {
    EXPECT_EQ(numberList({}), "");
    EXPECT_EQ(numberList({7}), "7");
    EXPECT_EQ(numberList({4, 5}), "4, 5");
    EXPECT_EQ(numberList({4, 9, 12, 13, 14, 15, 20}), "4, 9, 12-15, 20");
    EXPECT_EQ(numberList({1, 2, 3, 5, 6, 7, 8, 200}), "1-3, 5-8, 200");
    EXPECT_EQ(numberList({9, 8, 7}), "9, 8, 7");  // as given, not sorted
}

}  // namespace
}  // namespace kelvara::retrieval
