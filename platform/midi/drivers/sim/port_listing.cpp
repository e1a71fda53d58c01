#include "platform/midi/drivers/sim/port_listing.h"

namespace kelvara::midi::simulated {

BackendPorts listPorts() {
    PortInfo port;
    port.name = kSimulatedPortName;
    port.device = kSimulatedPortName;
    BackendPorts ports;
    ports.backend = DriverKind::Sim;
    ports.inputs = {port};
    ports.outputs = {port};
    return ports;
}

}  // namespace kelvara::midi::simulated
