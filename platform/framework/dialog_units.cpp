/*
 * Scales dialog rectangles to pixels, rounding each position and size on its own.
 */
#include "platform/framework/dialog_units.h"

#include <cstdint>

namespace kelvara::framework {

DialogBaseUnits baseUnitsFromFont(int alphabetWidth, int height) {
    // Integer steps: a width of 338 gives 13, then 14 / 2 = 7.
    return {(alphabetWidth / 26 + 1) / 2, height};
}

int mulDiv(int a, int b, int c) {
    // c is a positive divisor (4 or 8) wherever the framework calls this.
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = c / 2;
    // Division truncates toward zero, so half is added away from it: -6 / 4 becomes -8 / 4 = -2.
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

DialogRect dialogToPixels(const DialogRect& units, DialogBaseUnits base) {
    return {mulDiv(units.x, base.x, 4), mulDiv(units.y, base.y, 8), mulDiv(units.width, base.x, 4),
            mulDiv(units.height, base.y, 8)};
}

}  // namespace kelvara::framework
