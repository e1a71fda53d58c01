// What the ports dialog shows for a port listing and a choice, apart from
// its widgets: the rows of the input and the output list (the default first,
// naming the port the default takes), the row of the choice, and the line
// under the lists.
#pragma once

#include "platform/midi/endpoints/port_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::ui {

struct PortRow {
    std::string text;  // as the list shows it
    std::string name;  // what choosing the row selects; empty: the default
};

struct PortRows {
    std::vector<PortRow> rows;
    std::size_t selected = 0;
};

// One direction's list for the `selected` driver ("auto", "alsa", "jack",
// "sim"): a default row naming the port Kelvara would take, then the ports
// of the drivers it opens (for auto, ALSA's and JACK's, each named with its
// driver), never Kelvara's own. `wanted` (a part of a name, any case) picks
// the row of the port a run would take for it (platform/midi/endpoints/port_choice.h:
// the whole name first), else a row of its own, marked as not found now (so
// that a choice made for a device that is unplugged is kept) or as naming
// several ports.
PortRows portRows(const std::vector<midi::DriverPorts>& listing, const std::string& selected,
                  bool input, const std::string& wanted);

// Which parts of the selection the environment decides, with its values.
struct EnvironmentChoice {
    std::optional<std::string> driver, input, output;
};

// The line under the lists: what the environment decides, why the drivers
// the selected one opens have no ports, which ports the last run opened.
std::string portsNotice(const std::vector<midi::DriverPorts>& listing, const std::string& selected,
                        const EnvironmentChoice& environment,
                        const std::optional<midi::OpenedPort>& openedInput,
                        const std::optional<midi::OpenedPort>& openedOutput);

}  // namespace kelvara::ui
