// A name shown in a message: as it is when a terminal shows it as it is,
// else quoted so that a shell takes it back byte for byte.
#include "platform/file/shown_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using kelvara::test::RunResult;
using kelvara::test::runToEnd;

TEST(ShownName, PrintableUtf8IsShownAsItIsAndTheRestQuoted) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"/tmp/b/In_Out Delay(4).gsp-2101", "/tmp/b/In_Out Delay(4).gsp-2101"},
        {"Caf\xc3\xa9 it's \xe2\x82\xac \xf0\x9f\x8e\xb8",
         "Caf\xc3\xa9 it's \xe2\x82\xac \xf0\x9f\x8e\xb8"},
        {"", ""},
        {"a\nb(3).gsp-2101", "'a'$'\\n''b(3).gsp-2101'"},
        {"\x1b]0;x\a", "$'\\033'']0;x'$'\\a'"},
        {"caf\xe9", "'caf'$'\\351'"},             // Latin-1, not UTF-8
        {"cut \xe2\x82", "'cut '$'\\342\\202'"},  // a character cut short
        {"\xc0\xaf", "$'\\300\\257'"},            // an overlong "/"
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},   // a surrogate
        {"c1 \xc2\x85", "'c1 '$'\\302\\205'"},    // NEL, a C1 control
        {"del\x7f", "'del'$'\\177'"},
        {"it's\t", "'it'\\''s'$'\\t'"},
        {"'\n'", "\\'$'\\n'\\'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownName(c.name), c.shown) << testing::PrintToString(c.name);
        // A name that is quoted, pasted into a shell, is the name again.
        if (c.shown != c.name) {
            const RunResult shell =
                runToEnd({"bash", "-c", "[ \"$1\" = " + c.shown + " ] && echo same", "-", c.name});
            EXPECT_EQ(shell.out, std::vector<std::string>{"same"})
                << testing::PrintToString(c.name) << shell.err;
        }
    }
}

// Whatever the bytes, what is shown holds no control character: every
// string of one or two bytes.
TEST(ShownName, NeverHoldsAControlCharacter) {
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 257; ++second) {
            std::string name(1, static_cast<char>(first));
            if (second < 256) {
                name += static_cast<char>(second);
            }
            const std::string shown = shownName(name);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto byte = static_cast<unsigned char>(shown[i]);
                const bool c1 = byte == 0xC2 && i + 1 < shown.size() &&
                                static_cast<unsigned char>(shown[i + 1]) < 0xA0;
                ASSERT_FALSE(byte < 0x20 || byte == 0x7F || c1)
                    << testing::PrintToString(name) << " shown as "
                    << testing::PrintToString(shown);
            }
        }
    }
}

}  // namespace
