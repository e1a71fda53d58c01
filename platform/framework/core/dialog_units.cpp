/*
 * Scales a rectangle's four edges through one rounding division and returns its sizes as
 * differences of the results.
 */
#include "platform/framework/core/dialog_units.h"

#include <cstdint>

namespace kelvara::framework {
namespace {

// One unit across is a quarter of the average width: alphabetWidth / 52 / 4.
constexpr int kAlphabetUnits = 52 * 4;
constexpr int kHeightUnits = 8;

}  // namespace

int mulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Division truncates toward zero, so half the divisor is first added away from it: -3 * 1 / 2
    // becomes (-3 - 1) / 2 = -2.
    const std::int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

DialogRect dialogToPixels(const DialogRect& units, DialogBaseUnits base) {
    const int left = mulDiv(units.x, base.alphabetWidth, kAlphabetUnits);
    const int top = mulDiv(units.y, base.height, kHeightUnits);
    const int right = mulDiv(units.x + units.width, base.alphabetWidth, kAlphabetUnits);
    // With a base height of 15, y 3 and height 3 give 11 - 6 = 5 pixels, not 6.
    const int bottom = mulDiv(units.y + units.height, base.height, kHeightUnits);
    return {left, top, right - left, bottom - top};
}

}  // namespace kelvara::framework
