// ALSA's MIDI ports now, through a short-lived client that opens no port:
// the device's ports Kelvara can read from (its inputs) and write to (its
// outputs), named as port_names.h says, in the sequencer's order. The
// system client is left out; every other client's MIDI ports are listed,
// Kelvara's own among them (the choice never takes those).
#pragma once

#include <alsa/asoundlib.h>

#include <vector>

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::alsa {

struct ListedPort {
    PortInfo info;
    snd_seq_addr_t address{};
};

struct ListedPorts {
    std::vector<ListedPort> inputs;
    std::vector<ListedPort> outputs;
};

// Through the given client.
ListedPorts listPortsOf(snd_seq_t* seq);

// The ports for the front ends; a problem when the sequencer cannot be
// opened or has no MIDI ports.
DriverPorts listPorts();

// The name of the port at `address` now; empty when it is not there.
std::string portNameAt(snd_seq_t* seq, snd_seq_addr_t address);

}  // namespace kelvara::midi::alsa
