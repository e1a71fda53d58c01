// What the service layer keeps of the ports for the front ends: the
// selection's layers, and what the opens did. Internal to the MIDI service
// library: drivers report to it through their handlers.
#pragma once

#include <string>

#include "platform/midi/midi_ports.h"

namespace kelvara::midi::state {

void recordOpened(bool input, const OpenedPort& port);
void recordRefused(bool input, const std::string& reason);

// The environment's part of the selection (KELVARA_MIDI lowered).
PortSelection environmentSelection();

}  // namespace kelvara::midi::state
