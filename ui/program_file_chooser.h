// The file chooser of "Send Program Files to Device...": several program
// files at once, opened where the destination field points.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace kelvara::ui {

// The files chosen, in the chooser's order, as full paths with the
// platform's separators; nothing when it was cancelled. Modal to `parent`;
// opens in the folder of `typedFolder` as the folder chooser does.
std::vector<std::string> chooseProgramFiles(QWidget* parent, const std::string& typedFolder);

}  // namespace kelvara::ui
