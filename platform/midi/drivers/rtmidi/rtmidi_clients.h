// RtMidi's ALSA clients as the driver and the port listing make them: what
// they and libasound print kept off the terminal, a client that cannot be
// made turned into a reason, and both directions' ports listed.
#pragma once

#include <RtMidi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/drivers/rtmidi/alsa_ports.h"
#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::rtmidi {

// A library's message as one line, without the line breaks RtMidi puts in.
std::string oneLine(std::string text);

// From the first client on, what RtMidi and libasound print goes where the
// other libraries' messages go (platform/midi/drivers/common/library_noise.h).
void quietLibraries();

// An error of a client made only to list ports: said, not acted on.
void onListingError(RtMidiError::Type, const std::string& text, void*);

// An ALSA client of RtMidi's, its errors going to `onError` from now on;
// null, with why in `problem`, when the sequencer cannot be opened.
template <typename Port>
std::unique_ptr<Port> makePort(RtMidiErrorCallback onError, void* self, std::string& problem) {
    quietLibraries();
    try {
        auto port = std::make_unique<Port>(RtMidi::LINUX_ALSA, kAlsaClientName);
        port->setErrorCallback(onError, self);
        return port;
    } catch (const RtMidiError& error) {
        problem = "cannot open the ALSA sequencer (" + oneLine(error.getMessage()) + ")";
    }
    return nullptr;
}

template <typename Port>
std::vector<PortInfo> portsOf(Port& port) {
    std::vector<PortInfo> ports;
    for (unsigned i = 0, n = port.getPortCount(); i < n; ++i) {
        ports.push_back(alsaPortInfo(port.getPortName(i)));
    }
    return ports;
}

// Both directions' ports, through `own` for one and a short-lived client
// for the other (the choice pairs an input with an output).
template <typename Own, typename Other>
void listBoth(Own& own, std::vector<PortInfo>& ownPorts, std::vector<PortInfo>& otherPorts) {
    ownPorts = portsOf(own);
    std::string ignored;
    if (auto other = makePort<Other>(&onListingError, nullptr, ignored))
        otherPorts = portsOf(*other);
}

}  // namespace kelvara::midi::rtmidi
