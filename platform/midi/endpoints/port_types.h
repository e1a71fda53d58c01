// The MIDI ports as values, for the drivers, the choice among ports and the
// front ends: which drivers there are, the ports each one offers, the
// choice a run would make, what a user chose, and what was opened. No
// toolkit, no library: plain values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::midi {

// Each driver a user can choose. What a selection calls it, how the ports
// dialog shows it and how it is made and lists its ports are its row in
// platform/midi/selection/driver_table.h; its name is here, below the
// drivers, since each driver names itself in the reasons it gives.
enum class DriverKind { Auto, Alsa, Jack, Sim, Winmm };

// "ALSA", "JACK", "simulated device": as reasons and listings name a
// driver's ports (the automatic choice has none of its own).
inline const char* driverName(DriverKind driver) {
    switch (driver) {
        case DriverKind::Auto:
            return "";
        case DriverKind::Alsa:
            return "ALSA";
        case DriverKind::Jack:
            return "JACK";
        case DriverKind::Sim:
            return "simulated device";
        case DriverKind::Winmm:
            return "WinMM";
    }
    return "";
}

// One port of a driver. An input port of Kelvara's is a port the device
// sends on (a JACK output, an ALSA readable port), an output one it takes
// data on.
struct PortInfo {
    std::string name;  // as the driver names it, and a user chooses it
    std::vector<std::string>
        aliases;            // JACK's other names (a2j and PipeWire put the device's here)
    bool physical = false;  // stands for hardware
    bool ownPort = false;   // one of Kelvara's own
    bool loopback = false;  // gives back what it is sent ("Midi Through")
    // A synthesizer inside the computer, not a port to a device (Windows's
    // own "Microsoft GS Wavetable Synth"): System Exclusive sent to it
    // reaches no device.
    bool synthesizer = false;
    std::string device;  // the device it belongs to: an input and an output
                         // with the same device are one device's pair
};

struct DriverPorts {
    DriverKind driver = DriverKind::Jack;
    std::vector<PortInfo> inputs;   // Kelvara's inputs: the device's outputs
    std::vector<PortInfo> outputs;  // Kelvara's outputs: the device's inputs
    // The ones a run would open now (indices into the lists), when it
    // would use this driver.
    std::optional<std::size_t> chosenInput;
    std::optional<std::size_t> chosenOutput;
    std::string problem;  // why there are no ports, e.g. "no JACK server running"
};

// What a user chose. driver: a driver's key in the driver table ("auto",
// "alsa", "jack", "sim", platform/midi/selection/driver_table.h); input and
// output: a part of a port's name, any case. Empty: not chosen (the default).
struct PortSelection {
    std::string driver;
    std::string input;
    std::string output;

    bool operator==(const PortSelection&) const = default;
};

// A port an open used.
struct OpenedPort {
    DriverKind driver = DriverKind::Jack;
    std::string name;

    bool operator==(const OpenedPort&) const = default;
};

}  // namespace kelvara::midi
