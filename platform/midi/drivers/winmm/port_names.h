// A WinMM device as a port: its name is the device's caps name, as the
// system lists it ("VirMIDI 0-0", "UM-ONE", "Microsoft GS Wavetable Synth").
// An input and an output of the same name are one device's pair. Every
// device stands for hardware but the synthesizers inside the computer:
// an output whose caps say it is a synthesizer, and Windows's own
// "Microsoft GS Wavetable Synth" whatever its caps say, which other
// librarians have sent users' System Exclusive to.
#pragma once

#include <string>
#include <vector>

#include "platform/midi/drivers/winmm/system_winmm.h"
#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::winmm {

inline constexpr const char* kSoftwareSynthName = "Microsoft GS Wavetable Synth";

PortInfo portInfo(const DeviceCaps& device);

// The devices as the front ends see them, a problem when there are none.
DriverPorts driverPorts(const std::vector<DeviceCaps>& inputs,
                        const std::vector<DeviceCaps>& outputs);

}  // namespace kelvara::midi::winmm
