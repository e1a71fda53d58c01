// Which ports a run opens when it is not told: never a loopback (a port
// that gives back what it is sent, such as the kernel's "Midi Through"), a
// synthesizer inside the computer (Windows's "Microsoft GS Wavetable
// Synth") nor one of Kelvara's own; among the rest, an input and an output of one device
// before ports of programs that only listen, hardware before software, then
// the first listed. A port named by the user is taken even if it is a
// loopback or a synthesizer, never if it is ours: the port whose whole name (or an alias) is
// the name given, any case, else the one port whose name or alias holds
// it; a name that several ports hold is refused with their names.
// The same for every driver; what a port's device is, the driver's own
// naming tells (alsa/port_names, jack/port_listing).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/endpoints/port_types.h"

namespace kelvara::midi {

struct PortChoice {
    std::optional<std::size_t> input;   // index into the inputs
    std::optional<std::size_t> output;  // index into the outputs
    std::string inputProblem;           // why none, one line, when none
    std::string outputProblem;
};

PortChoice choosePorts(const std::vector<PortInfo>& inputs, const std::vector<PortInfo>& outputs,
                       std::string_view wantedInput, std::string_view wantedOutput);

// The ports `wanted` names, by the one rule for every choice by name (the
// command line's --in and --out, the environment, the ports dialog's
// remembered choice and its rows): the ports whose whole name or an alias
// is `wanted`, in any case; when none is, the ports whose name or an alias
// holds it. Never our own. Indices into `ports`, in listing order; more
// than one is a name too vague to choose by.
std::vector<std::size_t> portsNamed(const std::vector<PortInfo>& ports, std::string_view wanted);

// Whether a port by that name (or one of its aliases) is a loopback: it
// holds "Midi Through" (or "Midi-Through", as jackd's alsa_pcm aliases
// write it), in any case.
bool isLoopbackName(std::string_view name);

// The names, joined with ", ", of the ports that are not our own.
std::string namesOf(const std::vector<PortInfo>& ports);

}  // namespace kelvara::midi
