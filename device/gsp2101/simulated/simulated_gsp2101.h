// The simulated GSP-2101 as the simulated MIDI driver's device: made from
// the options KELVARA_SIM gives (sim_options.h), on ports named
// "GSP-2101 (simulated)".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/midi/drivers/sim/simulated_device.h"

namespace kelvara::sim {

inline constexpr const char* kSimulatedGsp2101PortName = "GSP-2101 (simulated)";

// Empty and a reason in *error when the options are not valid.
std::optional<SimulatedSetup> makeSimulatedGsp2101(std::string_view options, std::string* error);

// Makes it the device of the simulated driver (KELVARA_MIDI=sim): what each
// program does as it starts.
void offerSimulatedGsp2101();

}  // namespace kelvara::sim
