#include "ui/port_rows.h"

#include "platform/midi/endpoints/port_choice.h"
#include "platform/midi/selection/driver_table.h"
#include "res/ports_dialog_texts.h"

#include <algorithm>

namespace kelvara::ui {
namespace {

using midi::BackendPorts;
using midi::PortInfo;

// The backends a driver opens, in the order it tries them; a driver the
// table does not know, those of the default one.
std::vector<const BackendPorts*> backendsOf(const std::vector<BackendPorts>& listing,
                                            const std::string& driver) {
    const midi::DriverRow* row = midi::findDriver(driver);
    const midi::DriverRow& used = row != nullptr ? *row : midi::defaultDriver();
    std::vector<const BackendPorts*> backends;
    for (const BackendPorts& ports : listing)
        if (midi::opensPortsOf(used, ports.backend))
            backends.push_back(&ports);
    return backends;
}

const std::vector<PortInfo>& portsOf(const BackendPorts& ports, bool input) {
    return input ? ports.inputs : ports.outputs;
}

// The port a run would take for `wanted` (empty: the default): for auto the
// first backend that has one.
std::optional<std::pair<const BackendPorts*, std::size_t>> taken(
    const std::vector<const BackendPorts*>& backends, bool input, const std::string& wanted) {
    for (const BackendPorts* ports : backends) {
        const midi::PortChoice choice = input ? midi::choosePorts(ports->inputs, {}, wanted, {})
                                              : midi::choosePorts({}, ports->outputs, {}, wanted);
        if (const auto index = input ? choice.input : choice.output)
            return std::make_pair(ports, *index);
    }
    return std::nullopt;
}

// Whether `wanted` names several ports of a backend the driver uses.
bool namesSeveral(const std::vector<const BackendPorts*>& backends, bool input,
                  const std::string& wanted) {
    return std::any_of(backends.begin(), backends.end(), [&](const BackendPorts* ports) {
        return midi::portsNamed(portsOf(*ports, input), wanted).size() > 1;
    });
}

}  // namespace

PortRows portRows(const std::vector<BackendPorts>& listing, const std::string& driver, bool input,
                  const std::string& wanted) {
    const auto backends = backendsOf(listing, driver);
    // With more than one backend a port says whose it is.
    const auto shown = [&](const BackendPorts& ports, const PortInfo& port) {
        return backends.size() > 1
                   ? std::string(midi::backendName(ports.backend)) + ": " + port.name
                   : port.name;
    };
    const auto byDefault = taken(backends, input, {});

    PortRows result;
    result.rows.push_back(
        {res::defaultRow(byDefault ? shown(*byDefault->first,
                                           portsOf(*byDefault->first, input)[byDefault->second])
                                   : std::string()),
         {}});
    const auto byWanted = wanted.empty() ? std::nullopt : taken(backends, input, wanted);
    std::optional<std::size_t> named;
    for (const BackendPorts* ports : backends) {
        const auto& list = portsOf(*ports, input);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const PortInfo& port = list[i];
            if (port.ownPort)
                continue;
            std::string text = shown(*ports, port);
            if (port.loopback)
                text += res::kLoopbackMark;
            if (byWanted && byWanted->first == ports && byWanted->second == i)
                named = result.rows.size();
            result.rows.push_back({std::move(text), port.name});
        }
    }
    if (wanted.empty())
        result.selected = 0;
    else if (named)
        result.selected = *named;
    else {
        result.selected = result.rows.size();
        result.rows.push_back(
            {wanted +
                 (namesSeveral(backends, input, wanted) ? res::kSeveralMark : res::kNotFoundMark),
             wanted});
    }
    return result;
}

std::string portsNotice(const std::vector<BackendPorts>& listing, const std::string& driver,
                        const EnvironmentChoice& environment,
                        const std::optional<midi::OpenedPort>& openedInput,
                        const std::optional<midi::OpenedPort>& openedOutput) {
    std::vector<std::string> lines;

    std::string parts;
    const auto part = [&](const std::optional<std::string>& value, const char* what,
                          const char* variable) {
        if (value)
            parts += (parts.empty() ? "" : ", ") + res::environmentPart(what, variable, *value);
    };
    part(environment.driver, "the driver", "KELVARA_MIDI");
    part(environment.input, "the input", "KELVARA_MIDI_IN");
    part(environment.output, "the output", "KELVARA_MIDI_OUT");
    if (environment.driver && environment.input && environment.output)
        lines.push_back(res::allDecidedByEnvironment(parts));
    else if (!parts.empty())
        lines.push_back(res::decidedByEnvironment(parts));

    for (const BackendPorts* ports : backendsOf(listing, driver))
        if (!ports->problem.empty())
            lines.push_back(std::string(midi::backendName(ports->backend)) + ": " + ports->problem);

    // One backend named once, two each beside its port.
    const bool oneBackend =
        openedInput && openedOutput && openedInput->backend == openedOutput->backend;
    const auto used = [&](const char* direction, const midi::OpenedPort& port) {
        const std::string text = res::usedPort(direction, port.name);
        return oneBackend ? text : text + " (" + midi::backendName(port.backend) + ")";
    };
    std::string ports;
    if (openedInput)
        ports = used("input", *openedInput);
    if (openedOutput)
        ports += (ports.empty() ? "" : ", ") + used("output", *openedOutput);
    if (!ports.empty())
        lines.push_back(
            res::lastRunUsed(oneBackend ? midi::backendName(openedInput->backend) : "", ports));

    std::string notice;
    for (const std::string& line : lines) notice += (notice.empty() ? "" : "\n") + line;
    return notice;
}

}  // namespace kelvara::ui
