// Qt's own file dialog, where no desktop theme gives a native one, opens at
// a size that clips its columns ("334...tes"): both choosers open at one
// that shows them, in units of the font.
#pragma once

class QFileDialog;

namespace kelvara::ui {

// Sizes the chooser and its list's Size, Type and Date Modified columns to
// their contents; the Name column takes the rest.
void fitChooser(QFileDialog& chooser);

}  // namespace kelvara::ui
