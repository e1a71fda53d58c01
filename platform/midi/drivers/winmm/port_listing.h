// WinMM's MIDI devices now, from their caps (port_names.h).
#pragma once

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::winmm {

DriverPorts listPorts();

}  // namespace kelvara::midi::winmm
