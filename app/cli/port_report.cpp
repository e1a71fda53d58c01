/*
 * Passes the port names from the command line to the MIDI layer and words what that layer reports
 * back. Opened ports and the last open failure are asked for at each call, so the texts tell the
 * state at that moment.
 */
#include "app/cli/port_report.h"

#include "platform/midi/selection/midi_ports.h"
#include "retrieval/run_texts.h"

namespace kelvara::cli {

void choosePorts(const std::string& input, const std::string& output) {
    // With both names empty the selection is left untouched; with one given, the other goes along
    // as an empty string.
    if (!input.empty() || !output.empty()) {
        midi::setPortSelection({"", input, output}, midi::SelectionLayer::CommandLine);
    }
}

std::string openedPortsText(const std::optional<midi::OpenedPort>& input,
                            const std::optional<midi::OpenedPort>& output) {
    const auto over = [](const midi::OpenedPort& port) {
        return std::string(" (") + midi::driverName(port.driver) + ")";
    };
    // Tests both optionals before comparing drivers, so neither is read while empty. A shared
    // driver is named once; from the third test on, at most one port is open.
    if (input && output && input->driver == output->driver) {
        return "MIDI ports" + over(*input) + ": input " + input->name + ", output " + output->name;
    }
    if (input && output) {
        return "MIDI ports: input " + input->name + over(*input) + ", output " + output->name +
               over(*output);
    }
    if (input) {
        return "MIDI port" + over(*input) + ": input " + input->name;
    }
    if (output) {
        return "MIDI port" + over(*output) + ": output " + output->name;
    }
    return {};
}

std::string openedPortsText() {
    return openedPortsText(midi::openedInput(), midi::openedOutput());
}

std::string withOpenFailureReason(exchange::PortDirection direction, const std::string& boxText) {
    const std::string reason = midi::lastOpenFailure(direction == exchange::PortDirection::Input);
    // Without a reason the text stays as it is, with no colon left hanging.
    return reason.empty() ? boxText : boxText + ": " + reason;
}

std::string loopbackHint() {
    return "what came back was the request itself, not an answer: the MIDI ports loop back; "
           "choose the device's ports with --in/--out; see --list-ports";
}

std::string findDeviceHint() {
    return std::string(retrieval::texts::kNoResponse) +
           ". Other MIDI ports are there: kelvara-retrieve --find-device asks on each of them "
           "and names the ones the device answers on";
}

}  // namespace kelvara::cli
