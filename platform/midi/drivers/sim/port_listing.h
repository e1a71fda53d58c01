// The simulated device's ports: one input and one output, always there.
#pragma once

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi {

// The simulated device's one input and one output, as listings show them.
inline constexpr const char* kSimulatedPortName = "GSP-2101 (simulated)";

namespace simulated {

BackendPorts listPorts();

}  // namespace simulated
}  // namespace kelvara::midi
