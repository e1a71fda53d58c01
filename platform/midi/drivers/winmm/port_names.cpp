/*
 * Turns caps into ports in the order given, so that an index into either list is still the device
 * id, with the caps name doubling as the device key by which an input and an output are paired.
 */
#include "platform/midi/drivers/winmm/port_names.h"

#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi::winmm {

PortInfo portInfo(const DeviceCaps& device) {
    PortInfo info;
    info.name = device.name;
    info.device = device.name;
    info.synthesizer = device.synthesizer || device.name == kSoftwareSynthName;
    info.physical = !info.synthesizer;
    info.loopback = isLoopbackName(device.name);
    return info;
}

DriverPorts driverPorts(const std::vector<DeviceCaps>& inputs,
                        const std::vector<DeviceCaps>& outputs) {
    DriverPorts ports;
    ports.driver = DriverKind::Winmm;
    for (const DeviceCaps& device : inputs) ports.inputs.push_back(portInfo(device));
    for (const DeviceCaps& device : outputs) ports.outputs.push_back(portInfo(device));
    // One direction without devices is no problem here; choosePorts reports that one.
    if (ports.inputs.empty() && ports.outputs.empty())
        ports.problem = "no WinMM MIDI devices";
    return ports;
}

}  // namespace kelvara::midi::winmm
