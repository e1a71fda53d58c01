// What the command-line programs say about the MIDI ports: which ones they
// opened, why one could not be opened, that the ports loop back, and the
// ports a user named with --in and --out.
#pragma once

#include <optional>
#include <string>

#include "exchange/run_front_end.h"
#include "platform/midi/endpoints/port_types.h"

namespace kelvara::cli {

// --in and --out: a part of a port's name, any case; they win over
// KELVARA_MIDI_IN and KELVARA_MIDI_OUT. Empty: not given.
void choosePorts(const std::string& input, const std::string& output);

// "MIDI ports (JACK): input gsp2101:out, output gsp2101:in"; each port's
// driver after it when they differ; "MIDI port (JACK): output ..." when
// only one is open; empty when neither is.
std::string openedPortsText(const std::optional<midi::OpenedPort>& input,
                            const std::optional<midi::OpenedPort>& output);
// The same for the ports the last opens used.
std::string openedPortsText();

// The box's text for a MIDI port of `direction` that could not be opened,
// and the MIDI layer's reason after it, in one line.
std::string withOpenFailureReason(exchange::PortDirection direction, const std::string& boxText);

// Said when the run's request came back on its input instead of an answer.
std::string loopbackHint();

// After "No response from MIDI device" on ports no one named, with others
// there: "No response from MIDI device", then where to look.
std::string findDeviceHint();

}  // namespace kelvara::cli
