#include "platform/midi/selection/driver_table.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/midi/drivers/auto/driver.h"
#include "platform/midi/drivers/sim/driver.h"
#include "platform/midi/drivers/sim/port_listing.h"
#include "platform/midi/selection/driver_rows.h"
#include "platform/midi/selection/service_factory.h"
#include "platform/midi/service/standard_service.h"

namespace kelvara::midi {
namespace {

// Each open: ALSA when it has a port for it, else JACK; in a build that has
// neither, a reason rather than a refusal that gives none.
std::shared_ptr<MidiService> automaticService(const PortSelection& selection) {
    std::vector<std::unique_ptr<MidiDriver>> drivers;
    for (const DriverRow& row : driverTable())
        if (row.driver != nullptr && isAvailable(row))
            drivers.push_back(row.driver(selection));
    if (drivers.empty())
        return refusingService(kNoDriverToTry);
    return serviceOver(std::make_unique<FirstAvailableDriver>(std::move(drivers)));
}

// The device the program offered, with the options in KELVARA_SIM.
std::shared_ptr<MidiService> simulatedService(const PortSelection& selection) {
    const auto kind = sim::offeredSimulatedDevice();
    if (!kind)
        return refusingService("this program has no simulated device");
    const char* text = std::getenv("KELVARA_SIM");
    std::string error;
    auto setup = kind->make(text != nullptr ? text : "", &error);
    if (!setup)
        return refusingService("KELVARA_SIM: " + error);
    const std::shared_ptr<platform::Clock> clock = platform::sharedClock();
    auto service = serviceOver(std::make_unique<SimDriver>(std::move(*setup), kind->portName, clock,
                                                           selection.input, selection.output));
    // On a clock whose time moves only when asked, it moves once the
    // notifications in flight have been delivered: the simulated device then
    // runs the same way every time. The system clock ignores this.
    std::weak_ptr<StandardService> weak = service;
    clock->setSettleHook([weak] {
        if (auto alive = weak.lock())
            alive->waitIdle();
    });
    return service;
}

// ALSA and JACK, our own clients on libasound's sequencer and on libjack
// (driver_rows.h: a build may have neither), Windows's WinMM in a Windows
// build, the simulated device in the process, and the automatic choice
// among the three: the first whose ports it finds. A driver is one
// folder under platform/midi/drivers/ and one row here. Made at the first
// call, after the rows' own files are ready.
#ifdef KELVARA_HAVE_WINMM
constexpr const char* kAutomaticLabel = "Automatic (WinMM)";
#else
constexpr const char* kAutomaticLabel = "Automatic (ALSA, else JACK)";
#endif

std::span<const DriverRow> rows() {
    static const DriverRow table[] = {
        {DriverKind::Auto, "auto", kAutomaticLabel, &automaticService, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        alsaRow(),
        jackRow(),
#ifdef KELVARA_HAVE_WINMM
        winmmRow(),
#endif
        {DriverKind::Sim, "sim", "Built-in simulated device", &simulatedService, nullptr,
         &simulated::listPorts, nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace

std::span<const DriverRow> driverTable() {
    return rows();
}

const DriverRow* findDriver(std::string_view key) {
    const std::span<const DriverRow> table = rows();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const DriverRow& row) { return row.key == key; });
    return found == table.end() ? nullptr : &*found;
}

const DriverRow& driverRow(DriverKind kind) {
    const std::span<const DriverRow> table = rows();
    return *std::find_if(table.begin(), table.end(),
                         [&](const DriverRow& row) { return row.kind == kind; });
}

const DriverRow& defaultDriver() {
    return driverRow(DriverKind::Auto);
}

bool isAvailable(const DriverRow& row) {
    return row.available == nullptr || row.available();
}

bool opensPortsOf(const DriverRow& row, DriverKind ports) {
    if (row.kind == ports)
        return true;
    return row.kind == DriverKind::Auto && driverRow(ports).driver != nullptr;
}

std::string driverKeys(std::string_view separator) {
    std::string keys;
    for (const DriverRow& row : rows()) {
        if (!keys.empty())
            keys += separator;
        keys += row.key;
    }
    return keys;
}

}  // namespace kelvara::midi
