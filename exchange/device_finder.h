// Finding the device: every output of every MIDI driver (the simulated
// device's aside) is asked for a program's dump with every input listening
// in turn, each pair opened as a run opens its ports, and the pairs where a
// GSP-2101 answered are the ports to use. A dump
// request only reads, so asking other devices does no harm; other makers'
// devices ignore it. Loopbacks (a "Midi Through") and Kelvara's own ports
// are never asked nor listened on: what they give back is the request.
//
// Each pair asks for a program of its own (the first pair program 1, the
// second program 2, ...), so that a slow answer to one request is never
// taken for an answer to the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/device_model.h"
#include "platform/midi/endpoints/port_types.h"

namespace kelvara::exchange {

struct FoundDevice {
    midi::DriverKind driver = midi::DriverKind::Jack;
    std::string input;   // the port the device answered on, as the driver names it
    std::string output;  // the port it was asked on
};

struct DeviceSearch {
    // The ports there were, as midi::listPorts() gave them (the simulated
    // device's aside), with each driver's first pair found marked as the
    // chosen one (and no other).
    std::vector<midi::DriverPorts> ports;
    std::vector<FoundDevice> found;
};

// How long a pair's request may wait for its dump: a device's answer
// begins within milliseconds, and a dump crosses a cable in half a second.
inline constexpr std::uint32_t kFindAnswerWaitMs = 2000;

// Asks on every port as above; `asking` is told of each output before it
// is asked ("JACK: asking on gsp2101-sim:gsp2101-in"). Leaves the command
// line's layer of the port selection empty (midi::setPortSelection).
DeviceSearch findDevices(const device::DeviceModel& device,
                         const std::function<void(const std::string&)>& asking = {});

// A run that got no response used the default ports (none was named
// anywhere) and there are other ports it could have tried: the device may
// be behind one of them, and finding it is worth a word.
bool otherPortsMayHoldTheDevice();

}  // namespace kelvara::exchange
