// A list of programs as --programs takes it: what it names, and what it
// refuses, naming the bad part.
#include "retrieval/program_list.h"

#include <gtest/gtest.h>

#include "retrieval/number_list.h"

namespace kelvara::retrieval {
namespace {

struct ListCase {
    const char* text;
    const char* programs;  // as a summary line lists them; empty when refused
    const char* problem;   // empty when taken
};

class ProgramListCase : public ::testing::TestWithParam<ListCase> {};

TEST_P(ProgramListCase, NamesItsProgramsOrTheBadPart) {
    const ProgramList list = parseProgramList(GetParam().text);
    EXPECT_EQ(numberList(list.programs), GetParam().programs);
    EXPECT_EQ(list.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ProgramListCase,
    ::testing::Values(ListCase{"2,4-6,150", "2, 4-6, 150", ""},
                      // Duplicates and overlaps once, in increasing order.
                      ListCase{"9,2,4-6,5,2,3-4", "2-6, 9", ""}, ListCase{"7", "7", ""},
                      ListCase{"1-200", "1-200", ""},
                      // As a number field reads a number: blanks around it, a plus sign.
                      ListCase{" 3 , +5", "3, 5", ""}, ListCase{"5-5", "5", ""},
                      // A summary's list, given back as it is.
                      ListCase{"4, 9, 12-13, 20-22", "4, 9, 12, 13, 20-22", ""},
                      ListCase{"250", "", "\"250\": Please enter an integer between 1 and 200."},
                      ListCase{"1-201", "", "\"201\": Please enter an integer between 1 and 200."},
                      ListCase{"0", "", "\"0\": Please enter an integer between 1 and 200."},
                      ListCase{"2,,5", "", "item 2 of \"2,,5\" is empty."},
                      ListCase{"2,", "", "item 2 of \"2,\" is empty."},
                      ListCase{"", "", "item 1 of \"\" is empty."},
                      ListCase{"6-4", "", "\"6-4\" runs backwards: write 4-6."},
                      ListCase{"x", "", "\"x\": Please enter a positive integer."},
                      ListCase{"150,6-4x", "", "\"6-4x\": Please enter a positive integer."},
                      ListCase{"-4", "", "\"-4\": Please enter a positive integer."},
                      ListCase{"4-", "", "\"4-\": Please enter a positive integer."},
                      ListCase{"1-2-3", "", "\"1-2-3\": Please enter a positive integer."}));

}  // namespace
}  // namespace kelvara::retrieval
