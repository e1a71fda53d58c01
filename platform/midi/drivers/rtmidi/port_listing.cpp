/*
 * Fills one value with both directions' ports, using an input client to start from.
 */
#include "platform/midi/drivers/rtmidi/port_listing.h"

#include <RtMidi.h>

#include "platform/midi/drivers/rtmidi/rtmidi_clients.h"

namespace kelvara::midi::rtmidi {

BackendPorts listPorts() {
    BackendPorts ports;
    ports.backend = DriverKind::Alsa;
    auto in = makePort<RtMidiIn>(&onListingError, nullptr, ports.problem);
    if (!in)
        return ports;
    // If the output client cannot be made, outputs stays empty and its reason is dropped.
    listBoth<RtMidiIn, RtMidiOut>(*in, ports.inputs, ports.outputs);
    if (ports.inputs.empty() && ports.outputs.empty())
        ports.problem = "no ALSA MIDI ports";
    return ports;
}

}  // namespace kelvara::midi::rtmidi
