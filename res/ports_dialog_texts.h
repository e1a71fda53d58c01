// What the ports dialog says (its drivers' labels are their rows in
// platform/midi/selection/driver_table.cpp): the rows of its lists, and the
// line under them (what the environment decides, why a driver has no
// ports, what the last run opened).
#pragma once

#include <string>
#include <string_view>

namespace kelvara::res {

// The first row of each list: Kelvara chooses, and this row alone names the
// port it takes.
inline std::string defaultRow(const std::string& port) {
    return port.empty() ? std::string("Default (no port found)") : "Default: " + port;
}
inline constexpr char kLoopbackMark[] = " (loopback)";
// A port chosen before that the driver does not list now.
inline constexpr char kNotFoundMark[] = " (not found now)";
// A choice that several ports' names hold, so that a run takes none.
inline constexpr char kSeveralMark[] = " (names several ports)";

// The environment wins over the dialog for each part it sets.
inline std::string decidedByEnvironment(const std::string& parts) {
    return "Set in the environment, so not chosen here: " + parts +
           ". Unset it for the choice made here to count.";
}
// Every part set there: every control is greyed, and the dialog says why
// first (make run sets them all, for the simulated device).
inline std::string allDecidedByEnvironment(const std::string& parts) {
    return "Nothing can be chosen here: the environment sets " + parts +
           ", as make run does to try Kelvara on the built-in simulated device. Start Kelvara "
           "without these variables to choose here.";
}
inline std::string environmentPart(std::string_view what, std::string_view variable,
                                   const std::string& value) {
    return std::string(what) + " (" + std::string(variable) + "=" + value + ")";
}

// The ports the last run opened: "Ports of the last run (JACK): input a:out,
// output a:in", or each with its driver when they differ.
inline std::string lastRunUsed(std::string_view driver, const std::string& ports) {
    return "Ports of the last run" +
           (driver.empty() ? std::string() : " (" + std::string(driver) + ")") + ": " + ports + ".";
}
inline std::string usedPort(std::string_view direction, const std::string& name) {
    return std::string(direction) + " " + name;
}

// Find Device: while it asks, and what it found.
inline constexpr char kFindingDevice[] =
    "Asking every MIDI output for a program, one input at a time...";
inline std::string deviceFound(const std::string& driver, const std::string& input,
                               const std::string& output) {
    return "A GSP-2101 answered (" + driver + "): input " + input + ", output " + output +
           ". OK keeps them.";
}
inline constexpr char kNoDeviceFound[] =
    "No GSP-2101 answered on any MIDI output. Check that it is on and that its MIDI IN and "
    "OUT are connected to the interface, then try again.";

}  // namespace kelvara::res
