// The service for a selection, the way a user picks a driver in a control
// panel: the driver by its key in the driver table (driver_table.h), and
// the input and output ports by a part of their names (empty: the default
// choice, platform/midi/endpoints/port_choice.h).
#include "platform/midi/selection/service_factory.h"

#include <string>

#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/midi_ports.h"
#include "platform/midi/service/refusing_service.h"
#include "platform/midi/service/standard_service.h"
#include "port_state.h"

namespace kelvara::midi {

std::shared_ptr<MidiService> refusingService(std::string reason) {
    return std::make_shared<RefusingService>(std::move(reason), &state::recordRefused);
}

std::shared_ptr<StandardService> serviceOver(std::unique_ptr<MidiDriver> driver) {
    driver->setRefusalHandler(&state::recordRefused);
    driver->setOpenedHandler(&state::recordOpened);
    return std::make_shared<StandardService>(std::move(driver));
}

std::shared_ptr<MidiService> createService(const PortSelection& selection) {
    const DriverRow* row =
        selection.driver.empty() ? &defaultDriver() : findDriver(selection.driver);
    if (row == nullptr)
        return refusingService("MIDI driver '" + selection.driver + "' is not one of " +
                               driverKeys());
    if (!isAvailable(*row))
        return refusingService(row->missing);
    if (row->service != nullptr)
        return row->service(selection);
    return serviceOver(row->driver(selection));
}

std::shared_ptr<MidiService> createServiceFromEnvironment() {
    return createService(effectiveSelection());
}

}  // namespace kelvara::midi
