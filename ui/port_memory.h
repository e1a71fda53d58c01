// The MIDI ports chosen in the ports dialog, kept in the settings file
// (ui/settings_file.h) under [Ports] beside the destination, and handed to
// the MIDI layer, which uses them from the next open on unless the
// environment or the command line decides.
#pragma once

#include "platform/midi/endpoints/port_types.h"

#include <optional>

namespace kelvara::ui {

// What was kept; nothing before the first choice.
std::optional<midi::PortSelection> rememberedPortSelection();

// Keeps the choice and makes it the MIDI layer's. A file that cannot be
// written is let be: the choice counts until the program ends.
void rememberPortSelection(const midi::PortSelection& selection);

// At start: the kept choice, if any, becomes the MIDI layer's.
void useRememberedPortSelection();

}  // namespace kelvara::ui
