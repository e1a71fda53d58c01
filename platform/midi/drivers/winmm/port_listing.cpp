/*
 * Asks the system for its devices afresh on each call and keeps no list.
 */
#include "platform/midi/drivers/winmm/port_listing.h"

#include "platform/midi/drivers/winmm/port_names.h"
#include "platform/midi/drivers/winmm/system_winmm.h"

namespace kelvara::midi::winmm {

DriverPorts listPorts() {
    return driverPorts(inputDevices(), outputDevices());
}

}  // namespace kelvara::midi::winmm
