/*
 * Builds the text of the two port listings. Both share listDrivers, which writes a heading and the
 * ports for each driver and tells whether a port was marked; portListing picks its closing line by
 * that answer, while foundDeviceListing ignores it and adds the option pairs instead.
 */
#include "app/cli/port_listing.h"

#include <cstddef>
#include <optional>

#include "platform/midi/selection/driver_table.h"

namespace kelvara::cli {
namespace {

// "  input  * gsp2101:out (also system:midi_capture_1)"
std::string portLine(const char* direction, const midi::PortInfo& port, bool chosen) {
    // The mark and its blank are both three characters wide, and the callers pad "input " to the
    // length of "output", so the names line up.
    std::string line = std::string("  ") + direction + (chosen ? " * " : "   ") + port.name;
    for (const std::string& alias : port.aliases) {
        // Comparing addresses finds the first alias, which works because the loop takes
        // references: aliases a and b give " (also a, b)".
        line += (&alias == &port.aliases.front() ? " (also " : ", ") + alias;
    }
    if (!port.aliases.empty()) {
        line += ")";
    }
    if (port.loopback) {
        line += " [loopback]";
    }
    if (port.ownPort) {
        line += " [Kelvara's own]";
    }
    return line + "\n";
}

void listDirection(std::string& text, const char* direction,
                   const std::vector<midi::PortInfo>& ports, std::optional<std::size_t> chosen) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // An empty optional equals no index, so without a chosen port nothing is marked.
        text += portLine(direction, ports[i], chosen == i);
    }
}

// The drivers' lines; true when one of them has a port marked.
bool listDrivers(std::string& text, const std::vector<midi::DriverPorts>& drivers) {
    bool anyChosen = false;
    for (const midi::DriverPorts& ports : drivers) {
        text += std::string(midi::driverName(ports.driver)) +
                " (KELVARA_MIDI=" + std::string(midi::driverRow(ports.driver).key) + ")\n";
        // Handles a driver with neither direction and skips the rest, so the check further down
        // sees at most one direction empty and names just that one.
        if (ports.inputs.empty() && ports.outputs.empty()) {
            text += "  no ports" + (ports.problem.empty() ? "" : ": " + ports.problem) + "\n";
            continue;
        }
        listDirection(text, "input ", ports.inputs, ports.chosenInput);
        listDirection(text, "output", ports.outputs, ports.chosenOutput);
        if (ports.inputs.empty() || ports.outputs.empty()) {
            text += std::string("  no ") + (ports.inputs.empty() ? "inputs" : "outputs") +
                    (ports.problem.empty() ? "" : ": " + ports.problem) + "\n";
        }
        // Tests whether the optionals hold a value, not the index in them, so a chosen port 0
        // counts.
        anyChosen = anyChosen || ports.chosenInput || ports.chosenOutput;
    }
    return anyChosen;
}

// 'NAME', as a shell takes it back whatever it holds.
std::string quoted(const std::string& name) {
    std::string text = "'";
    for (const char c : name) {
        // A single quote cannot stand inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

}  // namespace

std::string portListing(const std::vector<midi::DriverPorts>& drivers, bool portsNamed) {
    std::string text;
    // The call appends the drivers' lines before a closing line is chosen, so the closing line
    // ends up last.
    if (listDrivers(text, drivers)) {
        text += "* the ports a run would open now\n";
    } else if (portsNamed) {
        text += "A run would open no port now: none has a name like the one asked for.\n";
    } else {
        text += "A run would open no port now: there is no MIDI device or program to talk to.\n";
    }
    return text;
}

std::string foundDeviceListing(const std::vector<midi::DriverPorts>& drivers,
                               const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    listDrivers(text, drivers);
    text += "* where a GSP-2101 answered; loopbacks and Kelvara's own ports are not asked\n";
    for (const auto& [input, output] : pairs) {
        text += "GSP-2101: --in " + quoted(input) + " --out " + quoted(output) + "\n";
    }
    return text;
}

}  // namespace kelvara::cli
