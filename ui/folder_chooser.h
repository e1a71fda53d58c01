// The "..." beside the destination field: the desktop's folder chooser,
// opened where the typed destination is.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace kelvara::ui {

// Where the chooser opens for a destination as typed (either separator):
// that folder, else the nearest folder above it that exists, else the home
// folder.
std::string chooserStartFolder(const std::string& typed);

// The folder chosen, with the platform's separator at its end as the field
// wants it; nothing when the chooser was cancelled. Modal to `parent`.
std::optional<std::string> chooseDestinationFolder(QWidget* parent, const std::string& typed);

}  // namespace kelvara::ui
