// The font every dialog is laid out in, and its dialog base units.
#pragma once

#include "platform/framework/core/dialog_units.h"

#include <QFont>

namespace kelvara::framework {

// The desktop's font, family and size, as Qt has it for the application.
// The templates are in dialog units, so a dialog laid out in a larger font
// is larger in proportion.
QFont dialogFont();

DialogBaseUnits dialogBaseUnits(const QFont& font);

}  // namespace kelvara::framework
