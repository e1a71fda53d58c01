/*
 * Checks the two dump fields a program file is named from, the number at offsets 7 and 8 and the
 * name from offset 12, and then the file name itself. The dumps are built in memory, and their
 * recorded length is cut short where a message should look incomplete. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/gsp2101/gsp2101_model.h"
#include "retrieval/program_file.h"
#include "tests/support/test_block.h"

namespace kelvara::retrieval {
namespace {

using device::gsp2101::dumpProgramName;
using device::gsp2101::dumpProgramNumber;
using device::gsp2101::renumberDump;
using test::TestBlock;

TEST(RenumberDump, WritesTheRequestEncodingAndNothingElse) {
    // The number is stored from 0 as a bank and a remainder of 128: 200 becomes 199 = 1 * 128 +
    // 71, bytes 0x01 and 0x47. Cases 128 and 129 lie on either side of the bank change.
    const std::pair<std::uint32_t, std::pair<unsigned char, unsigned char>> cases[] = {
        {1, {0x00, 0x00}},   {128, {0x00, 0x7F}}, {129, {0x01, 0x00}},
        {200, {0x01, 0x47}}, {256, {0x01, 0x7F}},
    };
    for (const auto& [saveAs, bytes] : cases) {
        TestBlock original(TestBlock::dumpBytes(40, 0x01, 0x47));
        TestBlock dump(TestBlock::dumpBytes(40, 0x01, 0x47));
        renumberDump(dump.bytes(), saveAs);
        EXPECT_EQ(dump.at(7), bytes.first) << saveAs;
        EXPECT_EQ(dump.at(8), bytes.second) << saveAs;
        EXPECT_EQ(dumpProgramNumber(dump.bytes()), saveAs);
        for (std::size_t i = 0; i < 40; ++i) {
            if (i != 7 && i != 8) {
                ASSERT_EQ(dump.at(i), original.at(i)) << "offset " << i;
            }
        }
    }
}

TEST(RenumberDump, LeavesBytesBeyondTheRecordedOnesAlone) {
    TestBlock dump(TestBlock::dumpBytes(40, 0x00, 0x00));
    dump.recorded(8);  // the bank byte is in, the number byte is not
    // The span ends after offset 7, so only the first of the two bytes for 200 may be written.
    renumberDump(dump.bytes(), 200);
    EXPECT_EQ(dump.at(7), 0x01);
    EXPECT_EQ(dump.at(8), 0x00);
}

// The name field from offset 12: `field` gives the bytes at 12, 13, 14 ...
std::string nameOf(std::vector<unsigned char> field, DWORD recorded = 0) {
    std::vector<unsigned char> bytes = {0xF0, 0x00, 0x00, 0x10, 0x00, 0x41,
                                        0x42, 0x00, 0x00, 0x00, 0x40, 0x00};
    bytes.insert(bytes.end(), field.begin(), field.end());
    TestBlock dump(bytes);
    if (recorded != 0) {
        dump.recorded(recorded);
    }
    return dumpProgramName(dump.bytes());
}

TEST(DumpProgramName, ReadsEvenOffsetsUpToTheEnd) {
    EXPECT_EQ(nameOf({'A', 0x0D, 'B', 0x00, 'C', 0x7F, 0x0D, 0x0D}), "ABC");  // odd 0x0D skipped
    EXPECT_EQ(nameOf({0x0D, 'A', 'B'}), "");
    // A zero at an even offset, here 16, ends the name as 0x0D does, so the D is not reached.
    EXPECT_EQ(nameOf({'A', 0, 'B', 0, 0x00, 0, 'D', 0, 0x0D, 0}), "AB");
    EXPECT_EQ(nameOf({'A', 0, 'B', 0, 'C'}), "ABC");  // ended by the recorded length
    // Sixteen recorded bytes cover offsets 0 to 15, and the C sits at 16.
    EXPECT_EQ(nameOf({'A', 0, 'B', 0, 'C', 0, 0x0D}, 16), "AB");
    EXPECT_EQ(nameOf({}), "");
    EXPECT_EQ(nameOf({0xE9, 0, 0x80, 0, 0x0D}), "\xE9\x80");  // bytes as stored
    // Without its 0x0D the name ends with the message: its F7 is no character.
    EXPECT_EQ(nameOf({'N', 0, 'o', 0, 0xF7}), "No");
    EXPECT_EQ(nameOf({'N', 0, 'o', 0xF7}), "No");
}

std::string programFileName(const std::string& directory, const std::string& name,
                            std::uint16_t number) {
    // The qualifier is needed: an unqualified call would find this three-argument helper, which
    // hides the four-argument function.
    return retrieval::programFileName(device::gsp2101::model().fileNames(), directory, name,
                                      number);
}

// The name's own rules: tests/device/file_name_pattern_test.cpp.
TEST(ProgramFileName, UsesTheDirectoryAsTyped) {
    EXPECT_EQ(programFileName("\\tmp\\", "ABC", 12), "\\tmp\\ABC(12).gsp-2101");
    // No separator is added, so a directory without its closing backslash runs into the name.
    EXPECT_EQ(programFileName("D:\\dumps", "ABC", 12), "D:\\dumpsABC(12).gsp-2101");
    EXPECT_EQ(programFileName("", "ABC", 12), "ABC(12).gsp-2101");
    EXPECT_EQ(programFileName("\\tmp\\", "", 12), "\\tmp\\(12).gsp-2101");
    EXPECT_EQ(programFileName(" x ", "ABC", 65535), " x ABC(65535).gsp-2101");
}

}  // namespace
}  // namespace kelvara::retrieval
