/*
 * Turns JACK's port listing into the port descriptions used outside the driver, sources becoming
 * inputs and destinations outputs. A port's device is worked out in falling order of detail: from
 * a bridge's port name, then from an alias, then from the client part of the name. An empty string
 * from one step hands over to the next, so the order of the steps decides the result.
 */
#include "platform/midi/drivers/jack/port_listing.h"

#include <algorithm>
#include <string>

#include "platform/midi/drivers/jack/driver.h"
#include "platform/midi/endpoints/port_choice.h"

namespace kelvara::midi::jack {
namespace {

// The device a bridge's port name stands for; empty when it is no bridge's.
std::string bridgedDevice(std::string_view name) {
    if (name.starts_with("a2j:")) {
        // The side marker is looked for before any colon, and the client number ahead of it stays
        // in: "a2j:Synth [20] (capture): Synth MIDI 1" gives "Synth [20]", the same for capture
        // and playback. Without a marker the text up to the first colon is taken, or all of it.
        std::string_view rest = name.substr(4);
        for (const std::string_view side : {" (capture)", " (playback)"}) {
            if (const std::size_t at = rest.find(side); at != std::string_view::npos)
                return std::string(rest.substr(0, at));
        }
        return std::string(rest.substr(0, rest.find(':')));
    }
    if (name.starts_with("Midi-Bridge:")) {
        const std::string_view rest = name.substr(12);
        // Cutting at ":(" instead of the first colon keeps a device name that itself contains a
        // colon whole.
        return std::string(rest.substr(0, rest.find(":(")));
    }
    return {};
}

// jackd's own ALSA MIDI ports: "alsa_pcm:DEVICE/midi_capture_1".
std::string aliasedDevice(const std::vector<std::string>& aliases) {
    for (const std::string& alias : aliases) {
        const std::string_view text(alias);
        if (text.starts_with("alsa_pcm:")) {
            const std::string_view rest = text.substr(9);
            return std::string(rest.substr(0, rest.find('/')));
        }
    }
    return {};
}

}  // namespace

PortInfo portInfo(const JackMidiPort& port) {
    PortInfo info;
    info.name = port.name;
    info.aliases = port.aliases;
    info.physical = port.physical;
    info.ownPort = port.ours;
    info.loopback = isLoopbackName(port.name) ||
                    std::any_of(port.aliases.begin(), port.aliases.end(),
                                [](const std::string& alias) { return isLoopbackName(alias); });
    info.device = bridgedDevice(port.name);
    if (info.device.empty())
        info.device = aliasedDevice(port.aliases);
    // A name without a colon is taken whole, since substr accepts npos as its length.
    if (info.device.empty())
        info.device = port.name.substr(0, port.name.find(':'));
    return info;
}

DriverPorts driverPorts(const JackMidiPorts& listing) {
    DriverPorts ports;
    ports.driver = DriverKind::Jack;
    for (const JackMidiPort& port : listing.sources) ports.inputs.push_back(portInfo(port));
    for (const JackMidiPort& port : listing.destinations) ports.outputs.push_back(portInfo(port));
    return ports;
}

DriverPorts listPorts() {
    std::string reason;
    const auto listing = listJackMidiPorts(kJackClientBase, reason);
    if (!listing) {
        DriverPorts none;
        none.driver = DriverKind::Jack;
        none.problem = reason;
        return none;
    }
    DriverPorts ports = driverPorts(*listing);
    // A server that answers but has no MIDI ports also sets a problem, with both lists empty.
    if (ports.inputs.empty() && ports.outputs.empty())
        ports.problem = "no JACK MIDI ports";
    return ports;
}

}  // namespace kelvara::midi::jack
