/*
 * Works out the rows of the port lists and the notice under them as plain data. Both start by
 * narrowing the listing to the drivers the selected one opens. portRows() asks the MIDI layer's
 * own port choice which port is taken, once for the default and once for the wanted name, and
 * recognises that port among the rows by its driver entry and index. portsNotice() puts its lines
 * in a fixed order: the environment, the drivers' problems, the ports last opened.
 */
#include "ui/port_rows.h"

#include "platform/midi/endpoints/port_choice.h"
#include "platform/midi/selection/driver_table.h"
#include "res/ports_dialog_texts.h"

#include <algorithm>

namespace kelvara::ui {
namespace {

using midi::DriverPorts;
using midi::PortInfo;

// The drivers' ports the selected driver opens (for auto, several
// drivers'), in the order it tries them; a driver the table does not know,
// those of the default one.
std::vector<const DriverPorts*> driversOpenedBy(const std::vector<DriverPorts>& listing,
                                                const std::string& selected) {
    const midi::DriverRow* row = midi::findDriver(selected);
    const midi::DriverRow& used = row != nullptr ? *row : midi::defaultDriver();
    // These point into `listing`, which must outlive them, and portRows() compares them to tell
    // one driver's ports from another's. Their order is the listing's own.
    std::vector<const DriverPorts*> drivers;
    for (const DriverPorts& ports : listing)
        if (midi::opensPortsOf(used, ports.driver))
            drivers.push_back(&ports);
    return drivers;
}

const std::vector<PortInfo>& portsOf(const DriverPorts& ports, bool input) {
    return input ? ports.inputs : ports.outputs;
}

// The port a run would take for `wanted` (empty: the default): for auto the
// first driver that has one.
std::optional<std::pair<const DriverPorts*, std::size_t>> taken(
    const std::vector<const DriverPorts*>& drivers, bool input, const std::string& wanted) {
    // Only the direction asked about is passed on; the other list and name are empty and its
    // result is not read. If the first driver has no match for `wanted` and the second has one,
    // the second's port is returned.
    for (const DriverPorts* ports : drivers) {
        const midi::PortChoice choice = input ? midi::choosePorts(ports->inputs, {}, wanted, {})
                                              : midi::choosePorts({}, ports->outputs, {}, wanted);
        if (const auto index = input ? choice.input : choice.output)
            return std::make_pair(ports, *index);
    }
    return std::nullopt;
}

// Whether `wanted` names several ports of a driver the selected one opens.
bool namesSeveral(const std::vector<const DriverPorts*>& drivers, bool input,
                  const std::string& wanted) {
    // Counted within one driver: a single match in each of two drivers does not make several.
    return std::any_of(drivers.begin(), drivers.end(), [&](const DriverPorts* ports) {
        return midi::portsNamed(portsOf(*ports, input), wanted).size() > 1;
    });
}

}  // namespace

PortRows portRows(const std::vector<DriverPorts>& listing, const std::string& selected, bool input,
                  const std::string& wanted) {
    const auto drivers = driversOpenedBy(listing, selected);
    // With more than one driver a port says whose it is.
    const auto shown = [&](const DriverPorts& ports, const PortInfo& port) {
        return drivers.size() > 1 ? std::string(midi::driverName(ports.driver)) + ": " + port.name
                                  : port.name;
    };
    const auto byDefault = taken(drivers, input, {});

    PortRows result;
    // Must be the first row, as an empty `wanted` selects row 0. Its empty name is what stands for
    // the default, and without any port to take, its text is made from an empty string.
    result.rows.push_back(
        {res::defaultRow(byDefault ? shown(*byDefault->first,
                                           portsOf(*byDefault->first, input)[byDefault->second])
                                   : std::string()),
         {}});
    // An empty name belongs to the default row, so no port row is looked for.
    const auto byWanted = wanted.empty() ? std::nullopt : taken(drivers, input, wanted);
    std::optional<std::size_t> named;
    for (const DriverPorts* ports : drivers) {
        const auto& list = portsOf(*ports, input);
        // `i` runs over the driver's full list, own ports included, because the index from taken()
        // refers to that list. Leaving the own ports out beforehand would shift it.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const PortInfo& port = list[i];
            if (port.ownPort)
                continue;
            std::string text = shown(*ports, port);
            if (port.loopback)
                text += res::kLoopbackMark;
            // Noted before the push, when the size is the index the new row will get. With ports A
            // and B of one driver and B wanted, the port's index is 1 but its row is 2, after the
            // default and A.
            if (byWanted && byWanted->first == ports && byWanted->second == i)
                named = result.rows.size();
            // The name goes in without the driver's prefix or the loopback mark, which are for
            // display and would not match a port.
            result.rows.push_back({std::move(text), port.name});
        }
    }
    if (wanted.empty())
        result.selected = 0;
    else if (named)
        result.selected = *named;
    else {
        // Again the size before the push: after the default, A and B, the extra row is number 3.
        result.selected = result.rows.size();
        result.rows.push_back({wanted + (namesSeveral(drivers, input, wanted) ? res::kSeveralMark
                                                                              : res::kNotFoundMark),
                               wanted});
    }
    return result;
}

std::string portsNotice(const std::vector<DriverPorts>& listing, const std::string& selected,
                        const EnvironmentChoice& environment,
                        const std::optional<midi::OpenedPort>& openedInput,
                        const std::optional<midi::OpenedPort>& openedOutput) {
    std::vector<std::string> lines;

    std::string parts;
    // Adds one setting to a comma-separated list. Presence is what counts, so a value that is set
    // but empty is listed too.
    const auto part = [&](const std::optional<std::string>& value, const char* what,
                          const char* variable) {
        if (value)
            parts += (parts.empty() ? "" : ", ") + res::environmentPart(what, variable, *value);
    };
    part(environment.driver, "the driver", "KELVARA_MIDI");
    part(environment.input, "the input", "KELVARA_MIDI_IN");
    part(environment.output, "the output", "KELVARA_MIDI_OUT");
    // With all three set nothing is left to the dialog, which has its own wording; one or two set
    // fall to the branch below.
    if (environment.driver && environment.input && environment.output)
        lines.push_back(res::allDecidedByEnvironment(parts));
    else if (!parts.empty())
        lines.push_back(res::decidedByEnvironment(parts));

    // Several drivers can each add a line here, since auto may open more than one.
    for (const DriverPorts* ports : driversOpenedBy(listing, selected))
        if (!ports->problem.empty())
            lines.push_back(std::string(midi::driverName(ports->driver)) + ": " + ports->problem);

    // One driver named once, two each beside its port.
    const bool oneDriver =
        openedInput && openedOutput && openedInput->driver == openedOutput->driver;
    // With the input on ALSA and the output on JACK, each port has its driver in brackets.
    // oneDriver is also false when only one direction was opened, so that port carries its driver
    // as well.
    const auto used = [&](const char* direction, const midi::OpenedPort& port) {
        const std::string text = res::usedPort(direction, port.name);
        return oneDriver ? text : text + " (" + midi::driverName(port.driver) + ")";
    };
    std::string ports;
    if (openedInput)
        ports = used("input", *openedInput);
    if (openedOutput)
        ports += (ports.empty() ? "" : ", ") + used("output", *openedOutput);
    // openedInput is read only when oneDriver holds, which requires both ports to be present.
    if (!ports.empty())
        lines.push_back(
            res::lastRunUsed(oneDriver ? midi::driverName(openedInput->driver) : "", ports));

    std::string notice;
    // Line breaks go between lines only, so with nothing to tell the notice is empty.
    for (const std::string& line : lines) notice += (notice.empty() ? "" : "\n") + line;
    return notice;
}

}  // namespace kelvara::ui
