// ALSA's row: our own client on libasound's sequencer.
#include "platform/midi/drivers/alsa/announce_watch.h"
#include "platform/midi/drivers/alsa/driver.h"
#include "platform/midi/drivers/alsa/port_listing.h"
#include "platform/midi/selection/driver_rows.h"

namespace kelvara::midi {
namespace {

// Takes only the port names from the selection; its driver key plays no part here.
std::unique_ptr<MidiDriver> alsaDriver(const PortSelection& selection) {
    return std::make_unique<AlsaDriver>(selection.input, selection.output);
}

}  // namespace

// The values are positional and must follow DriverRow's order; the null `available` makes
// isAvailable() count the row as present.
DriverRow alsaRow() {
    return {DriverKind::Alsa, "alsa",  "ALSA",  nullptr,          &alsaDriver,
            &alsa::listPorts, nullptr, nullptr, &alsa::watchPorts};
}

}  // namespace kelvara::midi
