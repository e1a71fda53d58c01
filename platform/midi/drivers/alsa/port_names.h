// ALSA sequencer ports as Kelvara names them: "CLIENT:PORT C:P", for example
// "Midi Through:Midi Through Port-0 14:0" or "UMC204HD 192k:UMC204HD 192k
// MIDI 1 20:0" (the names settings files and --in/--out hold). The client
// number C is the device: a device's input and output ports share it.
// Clients 16 to 127 are the kernel's, one for each sound card's MIDI:
// hardware; programs get 128 and up.
#pragma once

#include <string>
#include <string_view>

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi {

// What Kelvara's own ALSA clients are called.
inline constexpr const char* kAlsaClientName = "kelvara";

// "CLIENT:PORT C:P".
std::string alsaPortName(std::string_view clientName, std::string_view portName, int client,
                         int port);

// A port by that name, as the choice sees it.
PortInfo alsaPortInfo(const std::string& name);

}  // namespace kelvara::midi
