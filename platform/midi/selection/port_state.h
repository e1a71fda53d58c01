// What the selection library keeps of the ports for the front ends: the
// selection's layers, and what the opens did. This folder's own: the files
// beside it include it as "port_state.h", no other folder sees it. The
// drivers report to it through the handlers the service factory gives them;
// the front ends read it through midi_ports.h. Safe from any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/midi/selection/midi_ports.h"

namespace kelvara::midi::state {

void recordOpened(bool input, const OpenedPort& port);
void recordRefused(bool input, const std::string& reason);

// The last successful open of that direction; and why the last open was
// refused, empty after a successful one.
std::optional<OpenedPort> opened(bool input);
std::string refused(bool input);

// The choices a front end made, by who made them, read together.
struct Layers {
    PortSelection remembered;
    PortSelection commandLine;
};
void setLayer(SelectionLayer layer, const PortSelection& selection);
Layers layers();

// The environment's part of the selection (KELVARA_MIDI lowered).
PortSelection environmentSelection();

}  // namespace kelvara::midi::state
