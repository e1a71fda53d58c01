// The simulated device's ports: one input and one output, named after the
// device the program offered (simulated_device.h); none when it offered
// none.
#pragma once

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::simulated {

DriverPorts listPorts();

}  // namespace kelvara::midi::simulated
