// What --list-ports prints: every driver's MIDI inputs and outputs, one a
// line, the ones a run would open marked, and for a driver without ports
// the reason in one line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::cli {

// The listing, its lines ending in newlines. `portsNamed`: the user named
// an input or an output (which may be why none would be opened).
std::string portListing(const std::vector<midi::DriverPorts>& drivers, bool portsNamed);

// What --find-device prints: the same listing, the ports where the device
// answered marked (the drivers' chosen ones), then one line for each pair
// found, with the options that choose it.
std::string foundDeviceListing(const std::vector<midi::DriverPorts>& drivers,
                               const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace kelvara::cli
