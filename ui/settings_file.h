// The one place the dialog keeps what it remembers between starts: the
// desktop's usual file for a program's settings. With Qt's defaults on
// Linux, $XDG_CONFIG_HOME/kelvara/kelvara.conf (~/.config/kelvara/kelvara.conf).
#pragma once

#include <QSettings>

namespace kelvara::ui {

QSettings settingsFile();

// Writes what `store` was given to its file. When the file cannot be
// written (it is a folder, its folder may not be written), a box says so,
// once while the program runs: the choice counts until it ends, but the
// next start will not know it.
void keepSettings(QSettings& store);

}  // namespace kelvara::ui
