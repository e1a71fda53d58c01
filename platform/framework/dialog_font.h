// The font every dialog is laid out in, and its dialog base units.
#pragma once

#include "platform/framework/dialog_units.h"

#include <QFont>

namespace kelvara::framework {

inline constexpr int kDialogFontPointSize = 8;

// The desktop's default sans-serif font at kDialogFontPointSize points.
QFont dialogFont();

DialogBaseUnits dialogBaseUnits(const QFont& font);

}  // namespace kelvara::framework
