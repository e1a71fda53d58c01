// WinMM's row: Windows's own MIDI devices.
#include "platform/midi/drivers/winmm/driver.h"
#include "platform/midi/drivers/winmm/port_listing.h"
#include "platform/midi/selection/driver_rows.h"

namespace kelvara::midi {
namespace {

// Only the port names go to the driver: the key has already served to pick this row.
std::unique_ptr<MidiDriver> winmmDriver(const PortSelection& selection) {
    return std::make_unique<WinmmDriver>(selection.input, selection.output);
}

}  // namespace

// Supplies a driver and no service, so createService puts the standard one over it.
DriverRow winmmRow() {
    return {DriverKind::Winmm, "winmm", "WinMM", nullptr, &winmmDriver,
            &winmm::listPorts, nullptr, nullptr, nullptr};
}

}  // namespace kelvara::midi
