// Dialog units to pixels as the dialog templates are measured: one unit
// across is a quarter of the font's average character width, one unit down an
// eighth of its height. The average width is kept as the fraction it is (the
// width of the 52 letters over 52) rather than rounded to whole pixels first,
// so a dialog keeps its proportions in every font and size: a label that
// fits its text at one size fits it at all of them. A rectangle's edges are
// mapped, not its size, so controls that touch in dialog units touch in
// pixels too and never overlap by a rounded pixel.
#pragma once

#include "platform/framework/core/dialog_template.h"

namespace kelvara::framework {

struct DialogBaseUnits {
    int alphabetWidth = 0;  // the 52 letters of kAverageWidthSample side by side, in pixels
    int height = 0;         // the font's line height in pixels
};

// a * b / c for a positive c, rounded half away from zero.
int mulDiv(int a, int b, int c);

DialogRect dialogToPixels(const DialogRect& units, DialogBaseUnits base);

inline constexpr char kAverageWidthSample[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace kelvara::framework
