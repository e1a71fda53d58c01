// The one place the dialog keeps what it remembers between starts: the
// desktop's usual file for a program's settings. With Qt's defaults on
// Linux, $XDG_CONFIG_HOME/kelvara/kelvara.conf (~/.config/kelvara/kelvara.conf).
#pragma once

#include <QSettings>

namespace kelvara::ui {

QSettings settingsFile();

}  // namespace kelvara::ui
