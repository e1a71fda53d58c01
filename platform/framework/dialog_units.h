// Dialog units to pixels the way dialogs have always been laid out: one unit
// across is a quarter of the font's average character width, one unit down an
// eighth of its height, each product rounded to the nearest pixel.
#pragma once

#include "platform/framework/dialog_template.h"

namespace kelvara::framework {

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

// The average width is taken over the 52 letters of the Latin alphabet,
// rounded: (width / 26 + 1) / 2.
DialogBaseUnits baseUnitsFromFont(int alphabetWidth, int height);

// a * b / c for a positive c, rounded half away from zero.
int mulDiv(int a, int b, int c);

DialogRect dialogToPixels(const DialogRect& units, DialogBaseUnits base);

inline constexpr char kAverageWidthSample[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace kelvara::framework
