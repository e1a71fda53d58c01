// The MIDI ports a JACK server has, per direction, with what a user or a
// choice needs to tell them apart: the full name ("client:port"), the
// aliases (where a2j and PipeWire put the device's own names), whether a
// port stands for hardware (physical) or ends the data's way there
// (terminal), and whether it is one of the listing client's own.
#pragma once

#include <jack/jack.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::midi::jack {

struct JackMidiPort {
    std::string name;
    std::vector<std::string> aliases;
    bool physical = false;
    bool terminal = false;
    bool ours = false;  // a port of the listing client, or of a client of ours
};

struct JackMidiPorts {
    std::vector<JackMidiPort> sources;       // send MIDI: an input connects from one
    std::vector<JackMidiPort> destinations;  // take MIDI: an output connects to one
};

// Whether a client of that name is one that a driver whose clients' names
// begin with `ownBase` opens: "BASE-in" and "BASE-out", or the names the
// server gives when those are taken ("BASE-in-01").
bool isOwnClient(std::string_view clientName, std::string_view ownBase);

// The ports as `client` sees them now; the ports of the clients that
// `ownBase` names are ours.
JackMidiPorts listJackMidiPorts(jack_client_t* client, std::string_view ownBase);

// The same through a short-lived client of its own, which has no ports and
// never runs (for a listing before anything is opened). Null, with why in
// `reason`, when no server answers.
std::optional<JackMidiPorts> listJackMidiPorts(std::string_view ownBase, std::string& reason);

}  // namespace kelvara::midi::jack
