// The toolkit-free rules of the framework: the number field as the command
// line reads it too, the application title, dialog units, help locations.
#include "platform/framework/application_title.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/help_location.h"
#include "platform/framework/number_exchange.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvara::framework {
namespace {

TEST(ParseNumberField, EdgesTheDialogTableLeavesOut) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {"4294967295", 4294967295u},
        {"99999999999999999999999", 4294967295u},  // saturates, range check rejects
        {"0", 0u},
        {"00", 0u},
        {"\t+12 ", 12u},
        {"0x1", std::nullopt},
        {"+", std::nullopt},
        {"1 2", std::nullopt},
        {"\n1", std::nullopt},  // only blanks and tabs are skipped
        {" -0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumberField(c.text), c.value) << '"' << c.text << '"';
}

TEST(RangePrompt, FillsBothBounds) {
    EXPECT_EQ(rangePrompt(1, 200), "Please enter an integer between 1 and 200.");
    EXPECT_EQ(rangePrompt(0, 200), "Please enter an integer between 0 and 200.");
}

TEST(ApplicationTitle, FileNameWithoutDirectoryAndExtension) {
    EXPECT_EQ(titleFromPath("/usr/bin/kelvara"), "kelvara");
    EXPECT_EQ(titleFromPath("C:\\Tools\\Kelvara.EXE"), "Kelvara");
    EXPECT_EQ(titleFromPath("/opt/my.backup.tool"), "my.backup");
    EXPECT_EQ(titleFromPath("/home/u/.hidden"), ".hidden");
    EXPECT_EQ(applicationTitle(), "kelvara_framework_core_test");
}

TEST(DialogUnits, RoundLikeTheClassicDialogManager) {
    // An 8-point font with 6 by 13 base units: 281 x 135 units.
    EXPECT_EQ(baseUnitsFromFont(311, 13).x, 6);  // (311 / 26 + 1) / 2
    const DialogBaseUnits base{6, 13};
    EXPECT_EQ(dialogToPixels({224, 7, 50, 14}, base), (DialogRect{336, 11, 75, 23}));
    EXPECT_EQ(dialogToPixels({0, 0, 281, 135}, base),
              (DialogRect{0, 0, 422, 219}));  // 421.5 and 219.375
    EXPECT_EQ(mulDiv(-5, 3, 2), -8);          // half away from zero
}

TEST(HelpLocation, SectionsAndPlaces) {
    EXPECT_EQ(helpAnchor(0x20066), "dialog-102");
    EXPECT_EQ(helpAnchor(0x20064), "dialog-100");
    EXPECT_EQ(helpAnchor(0x30000 + 61719), "prompt-61719");
    EXPECT_EQ(helpAnchor(0), "");
    const auto places = helpFileCandidates("/opt/kelvara/bin/renamed");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], "/opt/kelvara/bin/renamed.html");
    EXPECT_EQ(places[1], "/opt/kelvara/share/doc/kelvara/renamed.html");
}

}  // namespace
}  // namespace kelvara::framework
