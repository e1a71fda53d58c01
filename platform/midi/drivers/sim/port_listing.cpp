/*
 * Lists the offered device as one input and one output sharing its port name, reading the offer
 * afresh on each call; without one, both lists stay empty.
 */
#include "platform/midi/drivers/sim/port_listing.h"

#include "platform/midi/drivers/sim/simulated_device.h"

namespace kelvara::midi::simulated {

DriverPorts listPorts() {
    DriverPorts ports;
    ports.driver = DriverKind::Sim;
    if (const auto kind = sim::offeredSimulatedDevice()) {
        PortInfo port;
        port.name = kind->portName;
        port.device = kind->portName;
        ports.inputs = {port};
        ports.outputs = {port};
    }
    return ports;
}

}  // namespace kelvara::midi::simulated
