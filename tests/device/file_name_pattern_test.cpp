#include "device/file_name_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara::device {
namespace {

using Rules = FileSystemRules;

const FileNamePattern kGsp2101{"(", ")", ".gsp-2101"};

std::string posix(const std::string& name, std::uint16_t number) {
    return kGsp2101.fileName(name, number, Rules::Posix);
}
std::string windows(const std::string& name, std::uint16_t number) {
    return kGsp2101.fileName(name, number, Rules::Windows);
}

// What every file system gets: the name stays one file name, in UTF-8.
TEST(FileNamePattern, KeepsTheNameOneFileNameInUtf8) {
    for (const Rules rules : {Rules::Posix, Rules::Windows}) {
        const auto name = [&](const std::string& n, std::uint16_t k) {
            return kGsp2101.fileName(n, k, rules);
        };
        EXPECT_EQ(name("a/b\\c:d..", 1), "a_b_c_d..(1).gsp-2101");
        EXPECT_EQ(name("..\\..\\etc/x", 2), ".._.._etc_x(2).gsp-2101");
        EXPECT_EQ(name("Caf\xE9", 3), "Caf\xC3\xA9(3).gsp-2101");
        EXPECT_EQ(name("\x80\x9F\xFF", 4), "\xE2\x82\xAC\xC5\xB8\xC3\xBF(4).gsp-2101");
        EXPECT_EQ(name("", 12), "(12).gsp-2101");
    }
}

// Nothing a device sends reaches a terminal raw through a file name: no
// control character, nor one of the C1 controls that Windows-1252 leaves
// undefined (and Latin-1 reads as controls).
TEST(FileNamePattern, ControlCharactersBecomeUnderscores) {
    for (const Rules rules : {Rules::Posix, Rules::Windows}) {
        const auto name = [&](const std::string& n, std::uint16_t k) {
            return kGsp2101.fileName(n, k, rules);
        };
        EXPECT_EQ(name("\x1B]0;x\x07\x1B[2J", 1), "_]0;x__[2J(1).gsp-2101");
        EXPECT_EQ(name("a\nb\rc\td", 2), "a_b_c_d(2).gsp-2101");
        EXPECT_EQ(name(std::string("\x01\x1F\x7F", 3), 3), "___(3).gsp-2101");
        EXPECT_EQ(name("\x81\x8D\x8F\x90\x9D", 4), "_____(4).gsp-2101");
        EXPECT_EQ(name(" ~\x80\xA0", 5), " ~\xE2\x82\xAC\xC2\xA0(5).gsp-2101");
    }
}

TEST(FileNamePattern, WindowsRulesMapWhatWindowsRefuses) {
    const struct {
        std::string name;
        std::string posix;  // unchanged from what the POSIX build always wrote
        std::string windows;
    } cases[] = {
        {"?*", "?*(5).gsp-2101", "__(5).gsp-2101"},
        {"a<b>c\"d|e", "a<b>c\"d|e(5).gsp-2101", "a_b_c_d_e(5).gsp-2101"},
        // A device name before the first dot, in any case, blanks after it
        // left out, and COM or LPT with a digit or a superscript 1 to 3.
        {"CON.x", "CON.x(5).gsp-2101", "_CON.x(5).gsp-2101"},
        {"nul.2", "nul.2(5).gsp-2101", "_nul.2(5).gsp-2101"},
        {"Aux  .Hall", "Aux  .Hall(5).gsp-2101", "_Aux  .Hall(5).gsp-2101"},
        {"com9.a", "com9.a(5).gsp-2101", "_com9.a(5).gsp-2101"},
        {"LPT0.a", "LPT0.a(5).gsp-2101", "_LPT0.a(5).gsp-2101"},
        {"LPT\xB9.a", "LPT\xC2\xB9.a(5).gsp-2101", "_LPT\xC2\xB9.a(5).gsp-2101"},
        {"conin$.a", "conin$.a(5).gsp-2101", "_conin$.a(5).gsp-2101"},
        {"PRN..", "PRN..(5).gsp-2101", "_PRN..(5).gsp-2101"},
        // Names Windows allows as they stand.
        {"CON", "CON(5).gsp-2101", "CON(5).gsp-2101"},
        {"NUL ", "NUL (5).gsp-2101", "NUL (5).gsp-2101"},
        {"COM10.a", "COM10.a(5).gsp-2101", "COM10.a(5).gsp-2101"},
        {"CONSOLE.a", "CONSOLE.a(5).gsp-2101", "CONSOLE.a(5).gsp-2101"},
        {"Hall. ", "Hall. (5).gsp-2101", "Hall. (5).gsp-2101"},
        {"x.CON", "x.CON(5).gsp-2101", "x.CON(5).gsp-2101"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(posix(c.name, 5), c.posix) << c.name;
        EXPECT_EQ(windows(c.name, 5), c.windows) << c.name;
        EXPECT_EQ(kGsp2101.numberInName(c.windows), 5) << c.windows;
    }
}

// Conservative: a name Windows allows is the name the POSIX rules give.
TEST(FileNamePattern, WindowsRulesChangeNothingElse) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string name{'A', static_cast<char>(byte), 'z'};
        const bool refused =
            std::string("<>\"|?*").find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(windows(name, 7) == posix(name, 7), !refused) << "byte " << byte;
    }
}

TEST(FileNamePattern, ReadsTheNumberBackFromTheName) {
    const struct {
        const char* fileName;
        std::uint16_t number;
    } cases[] = {
        {"Grand Hall(12).gsp-2101", 12},
        {"(1).gsp-2101", 1},
        {"a(b)(3).gsp-2101", 3},
        {"a(2)x(3).gsp-2101", 3},
        {"A(65535).gsp-2101", 65535},
        {"A(65536).gsp-2101", 0},
        {"A(0).gsp-2101", 0},
        {"A(01).gsp-2101", 0},
        {"A(+1).gsp-2101", 0},
        {"A(1 ).gsp-2101", 0},
        {"A().gsp-2101", 0},
        {"A1).gsp-2101", 0},
        {"A(1).gsp-2101.tmp", 0},
        {"A(1).GSP-2101", 0},
        {"A(1).syx", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kGsp2101.numberInName(c.fileName), c.number) << c.fileName;
    }
}

TEST(FileNamePattern, AnotherPatternBuildsAndReadsItsOwnNames) {
    const FileNamePattern dashed{"-", "", ".tdx"};
    EXPECT_EQ(dashed.fileName("Lead-3", 4, Rules::Posix), "Lead-3-4.tdx");
    EXPECT_EQ(dashed.numberInName("Lead-3-4.tdx"), 4);
    EXPECT_EQ(dashed.numberInName("Lead(4).tdx"), 0);
    EXPECT_EQ(dashed.numberInName("Lead-4.gsp-2101"), 0);
    EXPECT_EQ(kGsp2101.numberInName("Lead-4.tdx"), 0);
    EXPECT_EQ(dashed.extension(), ".tdx");
}

}  // namespace
}  // namespace kelvara::device
