// The toolkit-free rules of the framework: the number field as the command
// line reads it too, the application title, dialog units, help locations.
#include "platform/framework/core/application_title.h"
#include "platform/framework/core/dialog_units.h"
#include "platform/framework/core/help_location.h"
#include "platform/framework/core/number_exchange.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(DialogUnits, EdgesOfTheFontsOwnFraction) {
    // A font whose 52 letters are 311 pixels wide (5.98 on average) and 13
    // high: 281 x 135 units are 420.1 x 219.4 pixels. Rounding the average
    // width to 6 first would give 422, and 7 % more at 6.5.
    const DialogBaseUnits base{311, 13};
    EXPECT_EQ(dialogToPixels({0, 0, 281, 135}, base), (DialogRect{0, 0, 420, 219}));
    EXPECT_EQ(dialogToPixels({224, 7, 50, 14}, base), (DialogRect{335, 11, 75, 23}));
    EXPECT_EQ(mulDiv(-5, 3, 2), -8);  // half away from zero

    // Edges are mapped, not sizes: a status line over a bar that starts
    // where it ends (97 + 25 = 122) still ends where the bar starts, where
    // rounding the height apart (40.6 to 41) would overlap them by a pixel.
    const DialogRect status = dialogToPixels({19, 97, 241, 25}, base);
    const DialogRect bar = dialogToPixels({19, 122, 241, 3}, base);
    EXPECT_EQ(status.y + status.height, bar.y);
    EXPECT_EQ(status, (DialogRect{28, 158, 361, 40}));
}

TEST(HelpLocation, SectionsAndPlaces) {
    EXPECT_EQ(helpAnchor(0x20066), "dialog-102");
    EXPECT_EQ(helpAnchor(0x20064), "dialog-100");
    EXPECT_EQ(helpAnchor(0x30000 + 61719), "prompt-61719");
    EXPECT_EQ(helpAnchor(0), "");
    const auto places = helpFileCandidates("/opt/kelvara/bin/renamed");
    ASSERT_EQ(places.size(), 2u);
    // Compared as paths: on Windows either slash separates the folders.
    using std::filesystem::path;
    EXPECT_EQ(path(places[0]), path("/opt/kelvara/bin/renamed.html"));
    EXPECT_EQ(path(places[1]), path("/opt/kelvara/share/kelvara/renamed.html"));
}

}  // namespace
}  // namespace kelvara::framework
