// Creates the MIDI service a selection asks for (platform/midi/midi_ports.h
// says how the selection is made). Its drivers report their opens to the
// ports' state, for the front ends.
#pragma once

#include <memory>

#include "platform/midi/midi_service.h"
#include "platform/midi/port_types.h"

namespace kelvara::midi {

// What the names of Kelvara's own JACK clients begin with.
inline constexpr const char* kJackClientBase = "kelvara";

std::shared_ptr<MidiService> createService(const PortSelection& selection);

// The service for the selection in effect now.
std::shared_ptr<MidiService> createServiceFromEnvironment();

// The registry gives up its current service at the next open and creates
// the one for the selection then in effect.
void renewServiceAtNextOpen();

}  // namespace kelvara::midi
