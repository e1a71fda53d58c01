// JACK's MIDI ports as the choice and the front ends see them. A port's
// device comes from how the bridges name the ports they make for hardware:
//   a2j (jackd):       "a2j:UMC204HD 192k [20] (capture): UMC204HD 192k MIDI 1"
//   PipeWire's JACK:   "Midi-Bridge:UMC204HD 192k:(capture_0) UMC204HD 192k MIDI 1"
//   jackd's own ALSA:  "system:midi_capture_1", alias "alsa_pcm:UMC204HD-192k/midi_capture_1"
// and for any other client, its name ("gsp2101-sim:gsp2101-out").
#pragma once

#include <string_view>

#include "platform/midi/drivers/jack/jack_midi_ports.h"
#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi::jack {

PortInfo portInfo(const JackMidiPort& port);

// The listing as PortInfo, Kelvara's inputs being JACK's sources.
DriverPorts driverPorts(const JackMidiPorts& listing);

// JACK's ports now, through a short-lived client that opens no port; the
// ports of Kelvara's own clients (kJackClientBase) are marked as ours. A
// problem when no server answers.
DriverPorts listPorts();

}  // namespace kelvara::midi::jack
