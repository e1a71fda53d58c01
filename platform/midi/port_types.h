// The MIDI ports as the front ends see them: which backends there are, the
// ports each one offers, the choice a run would make, what a user chose,
// and what was opened. No toolkit, no library: plain values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::midi {

enum class Backend { Alsa, Jack, Sim };

// "ALSA", "JACK", "simulated device": as reasons and listings name them.
inline const char* backendName(Backend backend) {
    switch (backend) {
        case Backend::Alsa:
            return "ALSA";
        case Backend::Jack:
            return "JACK";
        case Backend::Sim:
            return "simulated device";
    }
    return "";
}

// One port of a backend. An input port of Kelvara's is a port the device
// sends on (a JACK output, an ALSA readable port), an output one it takes
// data on.
struct PortInfo {
    std::string name;  // as the backend names it, and a user chooses it
    std::vector<std::string>
        aliases;            // JACK's other names (a2j and PipeWire put the device's here)
    bool physical = false;  // stands for hardware
    bool ownPort = false;   // one of Kelvara's own
    bool loopback = false;  // gives back what it is sent ("Midi Through")
    std::string device;     // the device it belongs to: an input and an output
                            // with the same device are one device's pair
};

struct BackendPorts {
    Backend backend = Backend::Jack;
    std::vector<PortInfo> inputs;   // Kelvara's inputs: the device's outputs
    std::vector<PortInfo> outputs;  // Kelvara's outputs: the device's inputs
    // The ones a run would open now (indices into the lists), when it
    // would use this backend.
    std::optional<std::size_t> chosenInput;
    std::optional<std::size_t> chosenOutput;
    std::string problem;  // why there are no ports, e.g. "no JACK server running"
};

// What a user chose. driver: "auto", "alsa", "jack" or "sim"; input and
// output: a part of a port's name, any case. Empty: not chosen (the default).
struct PortSelection {
    std::string driver;
    std::string input;
    std::string output;

    bool operator==(const PortSelection&) const = default;
};

// A port an open used.
struct OpenedPort {
    Backend backend = Backend::Jack;
    std::string name;

    bool operator==(const OpenedPort&) const = default;
};

}  // namespace kelvara::midi
