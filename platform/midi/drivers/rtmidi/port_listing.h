// ALSA's ports as RtMidi lists them now.
#pragma once

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::rtmidi {

// Through clients of its own that open no port; a problem when the
// sequencer cannot be opened.
BackendPorts listPorts();

}  // namespace kelvara::midi::rtmidi
