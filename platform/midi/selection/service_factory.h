// Creates the MIDI service a selection asks for (platform/midi/selection/
// midi_ports.h says how the selection is made), through the driver table.
// Its drivers report their opens to the ports' state, for the front ends.
#pragma once

#include <memory>
#include <string>

#include "platform/midi/endpoints/port_types.h"
#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {

class MidiDriver;
class StandardService;

std::shared_ptr<MidiService> createService(const PortSelection& selection);

// The service for the selection in effect now.
std::shared_ptr<MidiService> createServiceFromEnvironment();

// The registry gives up its current service at the next open and creates
// the one for the selection then in effect.
void renewServiceAtNextOpen();

// For the driver table's rows: the standard service over `driver`, its opens
// reported to the ports' state; and a service that refuses every open with
// `reason`, reported there too.
std::shared_ptr<StandardService> serviceOver(std::unique_ptr<MidiDriver> driver);
std::shared_ptr<MidiService> refusingService(std::string reason);

}  // namespace kelvara::midi
