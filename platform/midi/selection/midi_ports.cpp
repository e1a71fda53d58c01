/*
 * Answers the front ends' questions about ports by walking the driver table, where a row may give
 * a list of ports, a watch, both or neither. The selection's layers and the results of opens sit
 * behind the state functions; here they are merged or passed on. listPorts() gathers the lists in
 * table order, then runs markChosen() over them once per direction with the same selection.
 */
#include "platform/midi/selection/midi_ports.h"

#include "platform/midi/endpoints/port_choice.h"
#include "platform/midi/selection/driver_table.h"
#include "platform/midi/selection/service_factory.h"
#include "port_state.h"

namespace kelvara::midi {
namespace {

const std::string& first(const std::string& a, const std::string& b, const std::string& c) {
    return !a.empty() ? a : !b.empty() ? b : c;
}

// Marks, for one direction, what a run would open: for auto the first of
// the drivers it tries that has a port for it, else the chosen driver's.
void markChosen(std::vector<DriverPorts>& all, const PortSelection& selection, bool input) {
    const DriverRow* selected = findDriver(selection.driver);
    // A key that no row has marks nothing, though the lists are still returned.
    if (selected == nullptr)
        return;
    for (DriverPorts& ports : all) {
        // Under "auto" this skips the simulated device, whose row has no driver function; under
        // "sim" it keeps that list alone.
        if (!opensPortsOf(*selected, ports.driver))
            continue;
        // Both directions go in though one result is used, since an input and an output of one
        // device are preferred as a pair.
        const PortChoice choice =
            choosePorts(ports.inputs, ports.outputs, selection.input, selection.output);
        const std::optional<std::size_t> chosen = input ? choice.input : choice.output;
        (input ? ports.chosenInput : ports.chosenOutput) = chosen;
        if (chosen)
            return;  // auto stops at the first that opens
    }
}

}  // namespace

std::vector<DriverPorts> listPorts() {
    const PortSelection selection = effectiveSelection();
    std::vector<DriverPorts> all;
    for (const DriverRow& row : driverTable()) {
        // A driver the build lacks still gets an entry, with empty lists and its reason as the
        // problem; the automatic row, which has no listPorts, adds none.
        if (!isAvailable(row))
            all.push_back(DriverPorts{row.kind, {}, {}, {}, {}, row.missing});
        else if (row.listPorts != nullptr)
            all.push_back(row.listPorts());
    }
    markChosen(all, selection, true);
    markChosen(all, selection, false);
    return all;
}

PortsWatch::PortsWatch(std::vector<std::unique_ptr<PortWatch>> watches)
    : watches_(std::move(watches)) {}
PortsWatch::~PortsWatch() = default;

std::unique_ptr<PortsWatch> watchPorts(std::function<void()> changed) {
    std::vector<std::unique_ptr<PortWatch>> watches;
    for (const DriverRow& row : driverTable()) {
        if (row.watchPorts == nullptr || !isAvailable(row))
            continue;
        // `changed` is copied, not moved, because later rows need it too; a row that cannot watch
        // gives null and is left out.
        if (auto watch = row.watchPorts(changed))
            watches.push_back(std::move(watch));
    }
    return std::make_unique<PortsWatch>(std::move(watches));
}

void setPortSelection(const PortSelection& selection, SelectionLayer layer) {
    state::setLayer(layer, selection);
    renewServiceAtNextOpen();
}

PortSelection effectiveSelection() {
    const PortSelection environment = state::environmentSelection();
    // This copy must live until `merged` is built, since first() returns references into it.
    const state::Layers s = state::layers();
    PortSelection merged{first(s.commandLine.driver, environment.driver, s.remembered.driver),
                         first(s.commandLine.input, environment.input, s.remembered.input),
                         first(s.commandLine.output, environment.output, s.remembered.output)};
    if (merged.driver.empty())
        merged.driver = defaultDriver().key;
    return merged;
}

// True only when the command line left that part empty, as an option set there wins over the
// environment.
bool selectionFromEnvironment(SelectionPart part) {
    const PortSelection environment = state::environmentSelection();
    const PortSelection commandLine = state::layers().commandLine;
    switch (part) {
        case SelectionPart::Driver:
            return commandLine.driver.empty() && !environment.driver.empty();
        case SelectionPart::Input:
            return commandLine.input.empty() && !environment.input.empty();
        case SelectionPart::Output:
            return commandLine.output.empty() && !environment.output.empty();
    }
    return false;
}

std::optional<OpenedPort> openedInput() {
    return state::opened(true);
}

std::optional<OpenedPort> openedOutput() {
    return state::opened(false);
}

std::string lastOpenFailure(bool input) {
    return state::refused(input);
}

}  // namespace kelvara::midi
