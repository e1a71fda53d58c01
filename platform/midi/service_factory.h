// Creates the MIDI service the environment asks for (KELVARA_MIDI and the
// variables beside it). Called once, on the first MIDI call of the process.
#pragma once

#include <memory>

#include "platform/midi/midi_service.h"

namespace kelvara::midi {

std::shared_ptr<MidiService> createServiceFromEnvironment();

}  // namespace kelvara::midi
