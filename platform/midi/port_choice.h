// Which ports a run opens when it is not told: never a loopback (a port
// that gives back what it is sent, such as the kernel's "Midi Through") nor
// one of Kelvara's own; among the rest, an input and an output of one device
// before ports of programs that only listen, hardware before software, then
// the first listed. A port named by the user (a part of its name or of an
// alias, any case) is taken even if it is a loopback, never if it is ours.
// The same for every backend; what a port's device is, the backend's own
// naming tells (alsa_ports, jack_ports).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/port_types.h"

namespace kelvara::midi {

struct PortChoice {
    std::optional<std::size_t> input;   // index into the inputs
    std::optional<std::size_t> output;  // index into the outputs
    std::string inputProblem;           // why none, one line, when none
    std::string outputProblem;
};

PortChoice choosePorts(const std::vector<PortInfo>& inputs, const std::vector<PortInfo>& outputs,
                       std::string_view wantedInput, std::string_view wantedOutput);

// Whether a port by that name (or one of its aliases) is a loopback: it
// holds "Midi Through" (or "Midi-Through", as jackd's alsa_pcm aliases
// write it), in any case.
bool isLoopbackName(std::string_view name);

// The names, joined with ", ", of the ports that are not our own.
std::string namesOf(const std::vector<PortInfo>& ports);

}  // namespace kelvara::midi
