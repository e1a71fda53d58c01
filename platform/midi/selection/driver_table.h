// The MIDI drivers a user can choose, one row each: what a selection, the
// command line and KELVARA_MIDI call it, how the ports dialog shows it,
// the service it makes and the ports it lists. Every front end and the
// service factory read a driver from here; none compares its name.
//
// Adding a driver: its folder under platform/midi/drivers/ (driver.h and
// driver.cpp with its MidiDriver, port_listing.h and port_listing.cpp with
// its listPorts, CMakeLists.txt), its DriverKind and name
// (platform/midi/endpoints/port_types.h), and one row in driver_table.cpp.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/midi/endpoints/port_types.h"
#include "platform/midi/endpoints/port_watch.h"
#include "platform/midi/winmm/midi_service.h"

namespace kelvara::midi {

class MidiDriver;

struct DriverRow {
    DriverKind kind;
    std::string_view key;    // as a selection and KELVARA_MIDI name it: "jack"
    std::string_view label;  // as the ports dialog's list shows it: "JACK"
    // The service a run on this driver uses; null: the standard service
    // over `driver`.
    std::shared_ptr<MidiService> (*service)(const PortSelection& selection);
    // The driver alone, for its own service and for the automatic choice,
    // which tries every row that has one, in the table's order; null for
    // one the automatic choice does not try.
    std::unique_ptr<MidiDriver> (*driver)(const PortSelection& selection);
    // Its ports now; null for one that has none of its own (the automatic
    // choice has those of the drivers it tries).
    DriverPorts (*listPorts)();
    // Whether this build has it; null: always. One it lacks refuses every
    // open with `missing`, and lists nothing.
    bool (*available)();
    const char* missing;
    // A watch that calls `changed` when its ports may have changed (its
    // system announces them), or null where it cannot watch; null: the
    // ports are listed again only when asked.
    std::unique_ptr<PortWatch> (*watchPorts)(std::function<void()> changed);
};

// Why the automatic choice opens nothing in a build that has none of the
// drivers it tries.
inline constexpr char kNoDriverToTry[] =
    "this build has none of the drivers the automatic choice tries";

// The rows, in the order of the ports dialog's list and of the listings.
std::span<const DriverRow> driverTable();

// The row whose key is `key`; null for none.
const DriverRow* findDriver(std::string_view key);
// The row of that kind.
const DriverRow& driverRow(DriverKind kind);
// What a selection that chose no driver uses.
const DriverRow& defaultDriver();

// Whether `row` is in this build.
bool isAvailable(const DriverRow& row);

// Whether a run on `row` may open `ports`' ports: a driver its own, the
// automatic choice those of the drivers it tries.
bool opensPortsOf(const DriverRow& row, DriverKind ports);

// The keys, for a reason or a help text that names them all: "auto, alsa,
// jack, sim", or with another separator "auto|alsa|jack|sim".
std::string driverKeys(std::string_view separator = ", ");

}  // namespace kelvara::midi
